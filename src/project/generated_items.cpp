#include "project/generated_items.h"

#include <algorithm>
#include <unordered_map>

#include "project/entries.h"
#include "project/removal.h"
#include "project/workspace.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

TreeNode* CategoryOf(const ProjectTree& tree, NodeKind kind) {
  const int index = tree.FindCategory(kind);
  return index > 0 ? tree.NodeAt(index) : nullptr;
}

}  // namespace

GeneratedItemsResult OrderGeneratedItems(Workspace& workspace, const std::vector<std::string>& sources) {
  GeneratedItemsResult result;
  ProjectTree& tree = workspace.Tree();
  std::unordered_map<std::string, std::size_t> rank;
  for (std::size_t i = 0; i < sources.size(); ++i) rank.emplace(sources[i], i);

  // Items of a source that is gone leave first, so the order below sees the rest.
  std::vector<TreeNode*> gone;
  tree.ForEachNode([&](TreeNode* node) {
    const NodeKind kind = node->Kind();
    if ((kind == nkLlvmFile || kind == nkAssmSource || kind == nkBinary) && node->Generated() &&
        !rank.contains(node->MadeFrom()))
      gone.push_back(node);
  });
  TreeNode* selected = tree.Selected();
  for (TreeNode* node : gone) {
    if (node == selected) selected = nullptr;
    result.removed.push_back(node->Text());
    RemoveFromProject(workspace, node);
  }
  if (!gone.empty()) tree.Select(selected);

  for (NodeKind kind : {nkLlvmFiles, nkAssmSources, nkBinaries}) {
    TreeNode* category = CategoryOf(tree, kind);
    if (!category) continue;
    std::vector<TreeNode*> order;
    order.reserve(static_cast<std::size_t>(category->ChildCount()));
    for (int i = 0; i < category->ChildCount(); ++i) order.push_back(category->Child(i));
    const auto key = [&rank](const TreeNode* node) {
      return node->Generated() ? rank.at(node->MadeFrom()) + 1 : std::size_t{0};
    };
    // The user's items first, as they stand; a source's own items keep their order.
    std::vector<TreeNode*> sorted = order;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const TreeNode* a, const TreeNode* b) { return key(a) < key(b); });
    if (sorted == order) continue;
    if (kind == nkBinaries) {
      // Object positions are what the export entries and the selector name.
      std::unordered_map<const TreeNode*, int> before;
      int position = 0;
      for (const TreeNode* node : order) {
        if (node->Kind() == nkBinary) before.emplace(node, position++);
      }
      std::vector<int> newPosition(static_cast<std::size_t>(position), -1);
      std::vector<std::string> names(static_cast<std::size_t>(position));
      const std::vector<std::string>& oldNames = workspace.ObjectNames();
      position = 0;
      for (const TreeNode* node : sorted) {
        if (node->Kind() != nkBinary) continue;
        const int old = before.at(node);
        newPosition[static_cast<std::size_t>(old)] = position;
        if (static_cast<std::size_t>(old) < oldNames.size())
          names[static_cast<std::size_t>(position)] = oldNames[static_cast<std::size_t>(old)];
        ++position;
      }
      const auto moved = [&newPosition](int old) {
        return old >= 0 && static_cast<std::size_t>(old) < newPosition.size() ? newPosition[static_cast<std::size_t>(old)]
                                                                                : old;
      };
      if (oldNames.size() == newPosition.size()) workspace.RestoreObjectNames(std::move(names));
      int& selector = workspace.Settings().entrySelector;
      selector = moved(selector);
      for (std::string& entry : workspace.ExportList()) {
        const auto object = ParseInteger(SplitExportEntry(entry).object);
        if (object && moved(*object) != *object) entry = ExportWithObject(entry, moved(*object));
      }
    }
    tree.ReorderChildren(category, sorted);
    result.reordered = true;
  }
  if (!result.removed.empty() || result.reordered) workspace.MarkModified();
  return result;
}

}  // namespace vornel
