/*
 * Builds what the export panel shows for the selected export entry and applies the panel's edits
 * to that entry string. ShowExportEntry splits the entry and resolves its object field to an index
 * into the object names. It then collects that object's labels through RefreshExpEntryBox and
 * derives the entry-box selection and the flag controls. Each change handler fetches the selected
 * export entry again and does nothing when there is none.
 */
#include "project/export_panel.h"

#include "project/workspace.h"
#include "text/error.h"
#include "text/integer_text.h"

namespace vornel {

LabelItems RefreshExpEntryBox(const Workspace& ws, std::string_view objectName, const LabelReader& readLabels) {
  LabelItems result;
  if (objectName.empty()) return result;
  const ProjectTree& tree = ws.Tree();
  for (const TreeNode* node : tree.NodesOfKind(nkBinary)) {
    // Several binary nodes may share one object name, and the labels of all of them are appended
    // in tree order.
    if (ObjectNameOf(node->Text()) != objectName) continue;
    try {
      for (auto& item : readLabels(ws.ResolvedPath(node->Text()))) result.items.push_back(std::move(item));
    } catch (const VornelError& error) {
      // The first unreadable label list ends the scan; labels gathered before it are kept.
      result.error = error.what();
      break;
    }
  }
  return result;
}

std::optional<ExportEntryView> ShowExportEntry(const Workspace& ws, const LabelReader& readLabels) {
  const std::string* entry = SelectedEntry(ws, nkExport);
  if (!entry) return std::nullopt;
  const ExportEntryFields fields = SplitExportEntry(*entry);

  ExportEntryView view;
  // "go:1A:2:127" shows "go:1A"; an empty name shows "Empty entry" whatever the offset holds.
  view.entryText = fields.name.empty() ? std::string("Empty entry") : fields.name + ":" + fields.offset;
  const auto& names = ws.ObjectNames();
  const int objectField = StrToIntDef(fields.object, -1);
  // An object field that is not a number, or names no object, leaves objectIndex at -1, and the
  // empty name passed below then yields no labels.
  if (objectField >= 0 && static_cast<std::size_t>(objectField) < names.size()) view.objectIndex = objectField;
  view.labels = RefreshExpEntryBox(
      ws, view.objectIndex < 0 ? std::string() : names[static_cast<std::size_t>(view.objectIndex)], readLabels);
  // Labels that cannot be read change nothing else: every control shows this entry.
  ExportEntryView::Controls controls;
  // "Empty entry" has no ':', so its key is empty and no item gets selected.
  const std::string_view key = EntryHead(view.entryText);
  if (!key.empty()) {
    for (std::size_t i = 0; i < view.labels.items.size(); ++i) {
      // The entry name is matched as a prefix of each label item, and the first item that matches
      // is selected.
      if (view.labels.items[i].starts_with(key)) {
        controls.entryItemIndex = static_cast<int>(i);
        break;
      }
    }
  }
  controls.flags = EntryFlagsOf(fields.flags);
  view.controls = controls;
  return view;
}

std::optional<LabelItems> ExpObjBoxChange(Workspace& ws, int pickedIndex, const LabelReader& readLabels) {
  std::string* entry = SelectedEntry(ws, nkExport);
  if (!entry || pickedIndex < 0 || static_cast<std::size_t>(pickedIndex) >= ws.ObjectNames().size()) {
    return std::nullopt;
  }
  // Stored before the refresh, which may fail on a missing label list.
  std::string picked = ExportWithObject(*entry, pickedIndex);
  if (picked != *entry) {
    *entry = std::move(picked);
    ws.MarkModified();
  }
  return RefreshExpEntryBox(ws, ws.ObjectNames()[static_cast<std::size_t>(pickedIndex)], readLabels);
}

void ExpEntryBoxChange(Workspace& ws, std::string_view text) {
  // Partial typing without ':' is ignored so that it cannot replace the name:offset part.
  if (text.find(':') == std::string_view::npos) return;
  if (std::string* entry = SelectedEntry(ws, nkExport)) StoreEntry(ws, *entry, ExportWithEntryText(*entry, text));
}

void EntryTypeBoxChange(Workspace& ws, int plIndex, int typeIndex, const EntryBoxes& boxes) {
  if (std::string* entry = SelectedEntry(ws, nkExport)) {
    StoreEntry(ws, *entry, ExportWithFlags(*entry, EncodeEntryFlags(plIndex, typeIndex, boxes)));
  }
}

}  // namespace vornel
