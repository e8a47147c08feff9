#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "project/project_tree.h"

namespace vornel {

class Workspace;

// The strings of a freshly added entry: four empty export fields, and an
// import entry with empty process and entry names.
inline constexpr const char* kNewExportEntry = ":::";
inline constexpr const char* kNewImportEntry = ":";

// Entry strings are taken apart from the left, one ':' at a time. The head is
// what stands before the first ':', the rest what follows it; a text without
// ':' has an empty head and is all rest.
std::string_view EntryHead(std::string_view text);
std::string_view EntryRest(std::string_view text);
// The head together with its ':', as the edits keep a field; empty when the
// text has no ':'.
std::string_view EntryKeptHead(std::string_view text);

// name:offset:object:flags, the flags being everything after the third ':'.
struct ExportEntryFields {
  std::string name;
  std::string offset;  // hexadecimal text
  std::string object;  // decimal index into the object name list
  std::string flags;   // decimal value of the entry flags byte
  bool operator==(const ExportEntryFields&) const = default;
};
ExportEntryFields SplitExportEntry(std::string_view entry);

// process:entry, the entry name being the whole rest (it may hold ':').
struct ImportEntryFields {
  std::string processName;
  std::string entryName;
  bool operator==(const ImportEntryFields&) const = default;
};
ImportEntryFields SplitImportEntry(std::string_view entry);

// The four check boxes of the export panel, in bit order 4 to 7:
// interrupts, process switching, messages, sender's CPL and task ID.
using EntryBoxes = std::array<bool, 4>;

// The entry flags byte as the export panel's six controls show it.
struct EntryFlags {
  int plIndex = 0;    // bits 0-1
  int typeIndex = 0;  // bits 2-3: interrupt, procedure, system message, regular message
  EntryBoxes boxes{};
  bool operator==(const EntryFlags&) const = default;
};
// Only the low 8 bits of value count.
EntryFlags DecodeEntryFlags(std::int32_t value);
// The flags an entry whose flags field is empty or not a valid integer gets:
// PL 3, regular messages, interrupts, process switching and messages enabled.
inline constexpr std::uint8_t kDefaultEntryFlags = 127;
// The entry flags byte the process file gets for a flags field; the panel
// shows the same.
std::uint8_t EntryFlagsByte(std::string_view flagsField);
EntryFlags EntryFlagsOf(std::string_view flagsField);
// The byte the six controls make; the two indexes keep their low two bits.
int EncodeEntryFlags(int plIndex, int typeIndex, const EntryBoxes& boxes);

// The new strings the panel edits store, built from the stored string s.
std::string ExportWithObject(std::string_view s, int objectIndex);
// The same with the object field's text as given (empty: no object).
std::string ExportWithObjectText(std::string_view s, std::string_view objectText);
std::string ExportWithEntryText(std::string_view s, std::string_view entryText);  // entryText holds ':'
std::string ExportWithFlags(std::string_view s, int flagsByte);
std::string ImportWithProcessName(std::string_view s, std::string_view processName);
std::string ImportWithEntryName(std::string_view s, std::string_view entryName);

// The title a new entry node gets: "Export N" (nkExport) or "Import N".
std::string EntryNodeText(NodeKind kind, int n);

// The entry index of an entry node, read from its text: everything up to and
// including the first blank is dropped and the rest read as an integer; -1
// when it is not one.
int EntryIndexOf(std::string_view nodeText);

// The item of its list an entry node stands for: its position among the
// entry nodes of its category. A node renamed in place keeps its entry; -1
// for any other node.
int EntryNodeIndex(const TreeNode* node);

// The entry string of the selected node, when that node has the given kind
// (nkExport or nkImport) and its index names an item of the matching list;
// null otherwise, and the panel operations then do nothing.
std::string* SelectedEntry(Workspace& ws, NodeKind kind);
const std::string* SelectedEntry(const Workspace& ws, NodeKind kind);

// "Add exported procedure entry" / "Add imported procedure entry": a new node
// "Export N" (or "Import N") with a new entry string; nothing without a
// project. The new node is not selected.
void AddExportClick(Workspace& ws);
void AddImportClick(Workspace& ws);

// Stores an edit of a panel in the entry string; storing the same entry again
// (a panel being filled) is not a change.
void StoreEntry(Workspace& ws, std::string& entry, std::string value);

}  // namespace vornel
