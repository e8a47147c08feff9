/*
 * Takes items out of a project and words the question asked beforehand. Removal first updates the
 * workspace data the item shows up in while the node is still in the tree, because those steps
 * find the node's position through the tree. For an object that means its names, slot, selector
 * and export references; for an entry, its list and the later entries' numbered titles. Only then
 * is the node deleted, a placeholder restored and a neighbour selected. RemovalQuestion computes
 * the same positions without changing anything.
 */
#include "project/removal.h"

#include <algorithm>
#include <vector>

#include "project/entries.h"
#include "project/workspace.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

// Position of a binary object among the binary objects of the tree, which is
// its position in the object name lists.
int ObjectPosition(const Workspace& ws, const TreeNode* node) {
  const auto binaries = ws.Tree().NodesOfKind(nkBinary);
  const auto found = std::find(binaries.begin(), binaries.end(), node);
  // Positions follow the tree's pre-order, and a node that is no binary of this tree gives -1.
  return found == binaries.end() ? -1 : static_cast<int>(found - binaries.begin());
}

std::vector<std::string>& EntryList(Workspace& ws, NodeKind kind) {
  // Any kind other than nkExport reads the import list.
  return kind == nkExport ? ws.ExportList() : ws.ImportList();
}

const std::vector<std::string>& EntryList(const Workspace& ws, NodeKind kind) {
  return kind == nkExport ? ws.ExportList() : ws.ImportList();
}

// The entry index a node stands for, when its list holds that item.
int EntryPosition(const Workspace& ws, const TreeNode* node) {
  const int index = EntryNodeIndex(node);
  // The index from EntryNodeIndex counts only when it lies inside the list of the node's kind;
  // otherwise the result is -1.
  return index >= 0 && static_cast<std::size_t>(index) < EntryList(ws, node->Kind()).size() ? index : -1;
}

// The export entries whose object field names the object at position.
std::vector<int> ExportsUsingObject(const Workspace& ws, int position) {
  std::vector<int> users;
  const auto& list = ws.ExportList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // An object field that does not parse as an integer matches no position.
    if (ParseInteger(SplitExportEntry(list[i]).object) == position) users.push_back(static_cast<int>(i));
  }
  return users;
}

std::string JoinEntryNames(const std::vector<int>& indexes) {
  std::string text;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    // Names are joined with ", " and with " and " before the last, so three names read "A, B and
    // C" and two read "A and B".
    if (i > 0) text += i + 1 == indexes.size() ? " and " : ", ";
    text += EntryNodeText(nkExport, indexes[i]);
  }
  return text;
}

void RemoveObject(Workspace& ws, const TreeNode* node) {
  const int position = ObjectPosition(ws, node);
  if (position < 0) return;
  ws.EraseObjectName(static_cast<std::size_t>(position));
  ws.Slots().Release(node->Tag());

  int& selector = ws.Settings().entrySelector;
  // With position 2, a selector of 2 becomes -1, 3 becomes 2, and 1 stays.
  if (selector == position) selector = -1;
  else if (selector > position) --selector;

  for (std::string& entry : ws.ExportList()) {
    const auto object = ParseInteger(SplitExportEntry(entry).object);
    // Exports below the removed position keep their object, and one naming it loses its object
    // text. Those above move down one to match the names that moved up: with position 2, object 4
    // becomes 3.
    if (!object || *object < position) continue;
    entry = *object == position ? ExportWithObjectText(entry, "") : ExportWithObject(entry, *object - 1);
  }
}

void RemoveEntry(Workspace& ws, const TreeNode* node) {
  const int position = EntryPosition(ws, node);
  if (position < 0) return;
  auto& list = EntryList(ws, node->Kind());
  list.erase(list.begin() + position);

  // The later nodes move up one place; those that still carry a numbered
  // title get their new number, a name the user gave stays.
  ProjectTree& tree = ws.Tree();
  const TreeNode* category = node->Parent();
  // index starts at the removed position, so the first later node of this kind takes the removed
  // node's number, and each node after it takes the next number.
  int index = position;
  for (int row = node->Row() + 1; row < category->ChildCount(); ++row) {
    TreeNode* other = category->Child(row);
    if (other->Kind() != node->Kind()) continue;
    // Only titles that EntryIndexOf recognises are rewritten. A node with another text keeps it
    // but still uses up a number.
    if (EntryIndexOf(other->Text()) >= 0) tree.SetText(other, EntryNodeText(node->Kind(), index));
    ++index;
  }
}

}  // namespace

bool IsRemovable(const TreeNode* node) {
  if (!node || !node->Parent()) return false;
  return IsFileKind(node->Kind()) || IsEntryKind(node->Kind());
}

std::string RemovalQuestion(const Workspace& ws, const TreeNode* node) {
  if (!IsRemovable(node)) return {};
  const NodeKind kind = node->Kind();
  if (IsEntryKind(kind)) {
    std::string text = "Remove \"" + node->Text() + "\" from the project?";
    const int position = EntryPosition(ws, node);
    const int last = static_cast<int>(EntryList(ws, kind).size()) - 1;
    // Renumbering is described only when later entries exist. With 5 entries (last 4) and position
    // 1, the line reads name(2) to name(4) become name(1) to name(3); with position 3 it is only
    // name(4) becomes name(3).
    if (position >= 0 && position < last) {
      const auto name = [kind](int index) { return EntryNodeText(kind, index); };
      text += "\n";
      text += position + 1 == last ? name(last) + " becomes " + name(position)
                                   : name(position + 1) + " to " + name(last) + " become " + name(position) + " to " +
                                         name(last - 1);
      text += ".";
    }
    return text;
  }

  std::string text = "Remove \"" + node->Text() + "\" from the project?\nThe file itself stays on disk.";
  if (kind != nkBinary) return text;
  const int position = ObjectPosition(ws, node);
  // This matches RemoveObject, which sets a selector equal to the position to -1.
  if (position >= 0 && ws.Settings().entrySelector == position) {
    text += "\nThe entry point selector is left without an object.";
  }
  const std::vector<int> users = ExportsUsingObject(ws, position);
  if (!users.empty()) {
    text += "\n" + JoinEntryNames(users) + (users.size() == 1 ? " is" : " are") + " left without an object.";
  }
  return text;
}

bool RemoveFromProject(Workspace& ws, TreeNode* node) {
  if (!IsRemovable(node)) return false;
  TreeNode* category = node->Parent();
  // The row is taken now, because the node is destroyed by Delete.
  const int row = node->Row();

  // These run before Delete because they look up the node's position and siblings in the tree.
  if (node->Kind() == nkBinary) RemoveObject(ws, node);
  if (IsEntryKind(node->Kind())) RemoveEntry(ws, node);

  ProjectTree& tree = ws.Tree();
  tree.Delete(node);
  tree.AddPlaceholderIfEmpty(category);
  ws.MarkModified();

  // The user goes on where the item was.
  const int next = std::min(row, category->ChildCount() - 1);
  TreeNode* neighbour = category->Child(next);
  tree.Select(neighbour->Kind() == nkEmpty ? category : neighbour);
  return true;
}

}  // namespace vornel
