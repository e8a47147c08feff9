/*
 * Functions behind the source panel for the selected C source or LLVM file. Each finds the
 * selection through Workspace::SelectedOfKind and reads or writes its configuration through the
 * workspace. Picks are checked with IsListedConfig before anything changes, and
 * Workspace::SetNodeConfig does the refresh and the modified flag.
 */
#include "project/source_panel.h"

#include "project/workspace.h"

namespace vornel {

std::string SelectedSourceUnlistedConfig(const Workspace& ws) {
  const TreeNode* node = ws.SelectedOfKind(nkCSource, nkLlvmFile);
  return node ? node->UnlistedConfig() : std::string();
}

int ShowSourceDetails(const Workspace& ws) {
  const TreeNode* node = ws.SelectedOfKind(nkCSource, nkLlvmFile);
  if (!node) return -1;
  const int tag = node->Tag();
  // A tag outside the list shows as no selection, the same as having no node. For example, -1 for
  // no configuration, or 3 with a two-item list, gives -1.
  return tag >= 0 && tag < static_cast<int>(ws.CodeConfigList().size()) ? tag : -1;
}

std::size_t SetConfigOfNodes(Workspace& ws, const std::vector<TreeNode*>& nodes, int pickedIndex) {
  if (!ws.IsListedConfig(pickedIndex)) return 0;
  std::size_t configured = 0;
  for (TreeNode* node : nodes) {
    // Null entries and nodes of any other kind are skipped and not counted.
    if (!node || (node->Kind() != nkCSource && node->Kind() != nkLlvmFile && node->Kind() != nkBinary)) continue;
    ws.SetNodeConfig(*node, pickedIndex);
    ++configured;
  }
  return configured;
}

void SourceConfigBoxChange(Workspace& ws, int pickedIndex) {
  TreeNode* node = ws.SelectedOfKind(nkCSource, nkLlvmFile);
  if (node && ws.IsListedConfig(pickedIndex)) ws.SetNodeConfig(*node, pickedIndex);
}

}  // namespace vornel
