/*
 * Implements the colon-separated entry strings behind export and import nodes, and the panel edits
 * on them. Fields are peeled from the left with EntryHead and EntryRest, so an export string is
 * split by three successive rests and its flags keep any further ':'. The With functions rebuild a
 * string by keeping the untouched heads with their colons and splicing in new text. Entry nodes
 * map to list items by their position among same-kind siblings, and StoreEntry marks the workspace
 * modified only when the string really changes.
 */
#include "project/entries.h"

#include "project/workspace.h"
#include "text/integer_text.h"

namespace vornel {

std::string_view EntryHead(std::string_view text) {
  const auto colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
}

std::string_view EntryRest(std::string_view text) {
  const auto colon = text.find(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

std::string_view EntryKeptHead(std::string_view text) {
  const auto colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view() : text.substr(0, colon + 1);
}

// For example, "go:1A:2:127" gives afterName "1A:2:127" and afterOffset "2:127", hence name go,
// offset 1A, object 2 and flags 127. A string without ':' such as "f" gives empty name, offset and
// object and flags "f".
ExportEntryFields SplitExportEntry(std::string_view entry) {
  const std::string_view afterName = EntryRest(entry);
  const std::string_view afterOffset = EntryRest(afterName);
  return ExportEntryFields{std::string(EntryHead(entry)), std::string(EntryHead(afterName)),
                           std::string(EntryHead(afterOffset)), std::string(EntryRest(afterOffset))};
}

ImportEntryFields SplitImportEntry(std::string_view entry) {
  return ImportEntryFields{std::string(EntryHead(entry)), std::string(EntryRest(entry))};
}

EntryFlags DecodeEntryFlags(std::int32_t value) {
  // For example, 127 is binary 0111 1111, which gives PL 3, type 3, boxes 0 to 2 set and box 3
  // clear.
  const auto byte = static_cast<unsigned>(value) & 0xFFu;
  EntryFlags flags;
  flags.plIndex = static_cast<int>(byte & 3u);
  flags.typeIndex = static_cast<int>((byte >> 2) & 3u);
  for (std::size_t i = 0; i < flags.boxes.size(); ++i) flags.boxes[i] = ((byte >> (4 + i)) & 1u) != 0;
  return flags;
}

std::uint8_t EntryFlagsByte(std::string_view flagsField) {
  // The fallback applies to an empty or non-integer field, and the cast keeps only the low byte of
  // whatever integer is read.
  return static_cast<std::uint8_t>(StrToIntDef(flagsField, kDefaultEntryFlags));
}

EntryFlags EntryFlagsOf(std::string_view flagsField) { return DecodeEntryFlags(EntryFlagsByte(flagsField)); }

int EncodeEntryFlags(int plIndex, int typeIndex, const EntryBoxes& boxes) {
  // Each index is masked to two bits so it cannot spill into the other fields. For example, PL 3,
  // type 3 and boxes 0 to 2 give 3 | 12 | 16 | 32 | 64 = 127.
  int value = (plIndex & 3) | ((typeIndex & 3) << 2);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i]) value |= 16 << i;
  }
  return value;
}

std::string ExportWithObject(std::string_view s, int objectIndex) {
  return ExportWithObjectText(s, std::to_string(objectIndex));
}

std::string ExportWithObjectText(std::string_view s, std::string_view objectText) {
  const std::string_view afterName = EntryRest(s);
  // Keeps "name:" and "offset:", replaces the object field and keeps the flags: "go:1A:2:127" with
  // "5" becomes "go:1A:5:127".
  std::string out(EntryKeptHead(s));
  out += EntryKeptHead(afterName);
  out += objectText;
  out += ':';
  out += EntryRest(EntryRest(afterName));
  return out;
}

std::string ExportWithEntryText(std::string_view s, std::string_view entryText) {
  std::string out(entryText);
  out += ':';
  // entryText stands for name:offset, so only object and flags are kept: "go:1A:2:127" with
  // "run:40" becomes "run:40:2:127".
  out += EntryRest(EntryRest(s));
  return out;
}

std::string ExportWithFlags(std::string_view s, int flagsByte) {
  const std::string_view afterName = EntryRest(s);
  // Keeps the first three fields with their colons and replaces the rest: "go:1A:2:127" with 64
  // becomes "go:1A:2:64".
  std::string out(EntryKeptHead(s));
  out += EntryKeptHead(afterName);
  out += EntryKeptHead(EntryRest(afterName));
  out += std::to_string(flagsByte);
  return out;
}

std::string ImportWithProcessName(std::string_view s, std::string_view processName) {
  // "a:b" with process "p" becomes "p:b"; the entry name is kept whole even if it holds ':'.
  std::string out(processName);
  out += ':';
  out += EntryRest(s);
  return out;
}

std::string ImportWithEntryName(std::string_view s, std::string_view entryName) {
  // Keeps "process:" and replaces everything after it; a stored string without ':' yields just
  // entryName.
  std::string out(EntryKeptHead(s));
  out += entryName;
  return out;
}

std::string EntryNodeText(NodeKind kind, int n) {
  return (kind == nkExport ? "Export " : "Import ") + std::to_string(n);
}

int EntryIndexOf(std::string_view nodeText) {
  const auto blank = nodeText.find(' ');
  // "Export 12" drops "Export " and reads 12; a text without a blank is read whole.
  if (blank != std::string_view::npos) nodeText.remove_prefix(blank + 1);
  return StrToIntDef(nodeText, -1);
}

int EntryNodeIndex(const TreeNode* node) {
  if (!node || !node->Parent() || !IsEntryKind(node->Kind())) return -1;
  const TreeNode* category = node->Parent();
  int index = 0;
  for (int row = 0; row < category->ChildCount(); ++row) {
    const TreeNode* sibling = category->Child(row);
    if (sibling == node) return index;
    // Only earlier siblings of the node's own kind are counted. For children Export, other,
    // Export, the second export gets index 1.
    index += sibling->Kind() == node->Kind();
  }
  return -1;
}

namespace {

const std::vector<std::string>& ListOf(const Workspace& ws, NodeKind kind) {
  return kind == nkExport ? ws.ExportList() : ws.ImportList();
}

// Position of the selected entry in its list, or -1.
int SelectedEntryIndex(const Workspace& ws, NodeKind kind) {
  const TreeNode* node = ws.Tree().Selected();
  if (!node || node->Kind() != kind || !IsEntryKind(kind)) return -1;
  // The node's place, not its text: a rename in place must not bind it to another entry.
  const int index = EntryNodeIndex(node);
  // The index must also fall inside the matching list, since nodes and list items can differ in
  // number.
  return index >= 0 && static_cast<std::size_t>(index) < ListOf(ws, kind).size() ? index : -1;
}

void AddEntry(Workspace& ws, NodeKind categoryKind, const char* newEntry, std::vector<std::string>& list) {
  ProjectTree& tree = ws.Tree();
  const NodeKind itemKind = ItemKindOf(categoryKind);
  // The tree-wide count before adding becomes the new node's number, so the first export node is
  // titled "Export 0".
  const int count = tree.CountKind(itemKind);
  const int categoryIndex = tree.FindCategory(categoryKind);
  // Without that category nothing is added, stored or marked.
  if (categoryIndex < 0) return;
  tree.AddChild(tree.NodeAt(categoryIndex), EntryNodeText(itemKind, count))->SetKind(itemKind);
  list.emplace_back(newEntry);
  ws.MarkModified();
  // RemoveEmptyEntry is called only when no node of this item kind existed before the add.
  if (count == 0) tree.RemoveEmptyEntry(categoryKind);

  tree.Expand(tree.Root(), false);
  tree.ForEachNode(categoryKind, [&tree](TreeNode* node) { tree.Expand(node, true); });
}

}  // namespace

const std::string* SelectedEntry(const Workspace& ws, NodeKind kind) {
  const int index = SelectedEntryIndex(ws, kind);
  // SelectedEntryIndex has already checked the index against this list's size.
  return index < 0 ? nullptr : &ListOf(ws, kind)[static_cast<std::size_t>(index)];
}

std::string* SelectedEntry(Workspace& ws, NodeKind kind) {
  const int index = SelectedEntryIndex(ws, kind);
  if (index < 0) return nullptr;
  auto& list = kind == nkExport ? ws.ExportList() : ws.ImportList();
  return &list[static_cast<std::size_t>(index)];
}

void AddExportClick(Workspace& ws) {
  AddEntry(ws, nkExports, kNewExportEntry, ws.ExportList());
}

void AddImportClick(Workspace& ws) {
  AddEntry(ws, nkImports, kNewImportEntry, ws.ImportList());
}

void StoreEntry(Workspace& ws, std::string& entry, std::string value) {
  // A panel being filled stores the same entry again: not a change.
  if (entry == value) return;
  entry = std::move(value);
  ws.MarkModified();
}

}  // namespace vornel
