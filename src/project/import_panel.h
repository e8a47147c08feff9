#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "project/entries.h"

namespace vornel {

class Workspace;

// The import panel's core: what it shows for the selected import node and
// what its edits store; the entry strings they build are in entries.h.

// What the import panel shows for the selected import node; nullopt: nothing
// is shown. Setting the two texts runs their edits when they change, which
// stores the same entry again.
struct ImportEntryView {
  std::string processName;
  std::string entryName;
};
std::optional<ImportEntryView> ShowImportEntry(const Workspace& ws);
void ImpProcEditChange(Workspace& ws, std::string_view text);
void ImpEntryEditChange(Workspace& ws, std::string_view text);

}  // namespace vornel
