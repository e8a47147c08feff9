#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/export_panel.h"

namespace vornel {

// The export panel (project/export_panel.h) reading the label lists the
// assembler writes beside the objects (ReadObjectLabels).
LabelItems RefreshExpEntryBox(const Workspace& ws, std::string_view objectName);
std::optional<ExportEntryView> ShowExportEntry(const Workspace& ws);
std::optional<LabelItems> ExpObjBoxChange(Workspace& ws, int pickedIndex);

}  // namespace vornel
