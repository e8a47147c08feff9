/*
 * Reads and edits the selected import entry. The view splits the entry into its head and its rest,
 * and each edit rebuilds the entry with one part replaced and stores it. With no import selected,
 * nothing is shown or stored.
 */
#include "project/import_panel.h"

#include "project/workspace.h"

namespace vornel {

std::optional<ImportEntryView> ShowImportEntry(const Workspace& ws) {
  const std::string* entry = SelectedEntry(ws, nkImport);
  if (!entry) return std::nullopt;
  return ImportEntryView{std::string(EntryHead(*entry)), std::string(EntryRest(*entry))};
}

void ImpProcEditChange(Workspace& ws, std::string_view text) {
  if (std::string* entry = SelectedEntry(ws, nkImport)) StoreEntry(ws, *entry, ImportWithProcessName(*entry, text));
}

void ImpEntryEditChange(Workspace& ws, std::string_view text) {
  if (std::string* entry = SelectedEntry(ws, nkImport)) StoreEntry(ws, *entry, ImportWithEntryName(*entry, text));
}

}  // namespace vornel
