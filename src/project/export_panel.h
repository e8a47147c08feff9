#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/entries.h"

namespace vornel {

class Workspace;

// Reads the label items of one binary object, given the object file's path as
// opened; throws VornelError naming the file when they cannot be read. The
// panel is given one so that it need not know the label list's format.
using LabelReader = std::function<std::vector<std::string>(const std::string& objectPath)>;

// The list of the export panel's entry box: the label items of every binary
// object of one name, in tree order.
struct LabelItems {
  std::vector<std::string> items;
  // Set when a label list could not be read: the refresh stopped at that
  // file, the items found before it stay, and the window shows the message.
  std::optional<std::string> error;
};

// The export panel's core: what it shows for the selected export node and
// what its edits store; the entry strings they build are in entries.h.

// The labels of the binary objects named objectName (an empty name has none).
// The entry box keeps its text and selects no item.
LabelItems RefreshExpEntryBox(const Workspace& ws, std::string_view objectName, const LabelReader& readLabels);

// What the export panel shows for the selected export node. The window
// applies it in this order: the entry box text, the object selection, the
// entry box items (keeping the text); then, only when `controls` is present,
// the entry box selection, the PL and type lists, and last the four boxes.
// Showing writes nothing to the entry: the controls show the flags the process
// file gets, and only a user's change stores them. When labels.error is set
// (a label list that cannot be read, as for an object added by hand) every
// control is still filled from the entry, and the window says why the labels
// are missing.
struct ExportEntryView {
  std::string entryText;  // "Empty entry", or name:offset
  int objectIndex = -1;   // item of the object selector; -1 selects none
  LabelItems labels;
  struct Controls {
    int entryItemIndex = -1;  // first item starting with the entry name; -1 none
    EntryFlags flags;
  };
  std::optional<Controls> controls;  // present whenever an export is shown
};
std::optional<ExportEntryView> ShowExportEntry(const Workspace& ws, const LabelReader& readLabels);

// The user picked an object: the entry's object field becomes pickedIndex
// (name, offset and flags kept), then the entry box's list is refreshed for
// that object. nullopt when nothing was done.
std::optional<LabelItems> ExpObjBoxChange(Workspace& ws, int pickedIndex, const LabelReader& readLabels);

// The entry box's text is stored only once it holds ':'.
void ExpEntryBoxChange(Workspace& ws, std::string_view text);
// The six flag controls' current states; run for a pick in either list and
// for every real change of a check box, also one the program makes.
void EntryTypeBoxChange(Workspace& ws, int plIndex, int typeIndex, const EntryBoxes& boxes);

}  // namespace vornel
