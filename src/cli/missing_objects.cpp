/*
 * Finds the binary nodes of the project tree whose object files the process file would lack, and
 * builds the text that refuses a write without --allow-missing. A node counts when its tag has no
 * slot, or when opening its file for reading throws; the thrown message becomes its line. The
 * refusal joins the lines after a count.
 */
#include "cli/missing_objects.h"

#include "platform/files.h"
#include "project/workspace.h"
#include "text/error.h"

namespace vornel {

std::vector<std::string> MissingObjects(const Workspace& workspace) {
  std::vector<std::string> missing;
  const ProjectTree& tree = workspace.Tree();
  const int count = tree.Count();
  for (int i = 0; i < count; ++i) {
    const TreeNode* node = tree.NodeAt(i);
    if (node->Kind() != nkBinary) continue;
    // With no slot the file is not opened at all, giving one line per node.
    if (!workspace.Slots().At(node->Tag())) {
      missing.push_back(node->Text() + ": it has no descriptor");
      continue;
    }
    try {
      (void)OpenForReading(node->Text());
    } catch (const VornelError& error) {
      missing.push_back(error.what());
    }
  }
  return missing;
}

std::string MissingObjectsRefusal(const Workspace& workspace) {
  const std::vector<std::string> missing = MissingObjects(workspace);
  if (missing.empty()) return {};
  // One missing object gives the singular sentence; three give "3 object files would be left out
  // of the process file".
  std::string text = missing.size() == 1 ? "an object file would be left out of the process file"
                                         : std::to_string(missing.size()) +
                                               " object files would be left out of the process file";
  text += " (--allow-missing writes it without them):";
  for (const std::string& line : missing) text += "\n  " + line;
  return text;
}

}  // namespace vornel
