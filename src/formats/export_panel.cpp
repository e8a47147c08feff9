/*
 * Binds the export panel's three operations to ReadObjectLabels as their label reader; each
 * overload forwards its other arguments unchanged.
 */
#include "formats/export_panel.h"

#include "formats/label_list.h"

namespace vornel {

LabelItems RefreshExpEntryBox(const Workspace& ws, std::string_view objectName) {
  return RefreshExpEntryBox(ws, objectName, ReadObjectLabels);
}

std::optional<ExportEntryView> ShowExportEntry(const Workspace& ws) { return ShowExportEntry(ws, ReadObjectLabels); }

std::optional<LabelItems> ExpObjBoxChange(Workspace& ws, int pickedIndex) {
  return ExpObjBoxChange(ws, pickedIndex, ReadObjectLabels);
}

}  // namespace vornel
