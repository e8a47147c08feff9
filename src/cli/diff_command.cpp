/*
 * Compares two process files and reports the result. RunDiffCommand reads a summary of each file,
 * builds a ProcessDiff with DiffProcessFiles, and passes that diff to CompareObjectContents. It
 * then prints the diff either as indented text or as one JSON document, and turns
 * ProcessDiff::Equal() into the exit code. The text form prints only the sections that have
 * changes, followed by a total line that is always present. The JSON form always writes every key,
 * and splits exports and imports into arrays according to which side of each change is absent.
 * Objects of kind kSame appear in neither form.
 */
#include "cli/diff_command.h"

#include <cstdio>

#include "cli/json_writer.h"
#include "cli/text_escape.h"
#include "formats/process_file_layout.h"
#include "text/error.h"

namespace vornel {

namespace {

// Returned when both files were read and compared but are not equal; equal files give kExitOk
// instead.
constexpr int kExitDiffer = 1;
// Returned when reading or comparing either file throws a VornelError. This lets a script tell
// "could not compare" apart from "different".
constexpr int kExitTrouble = 2;

// Help text registered in kDiffCommand. It states the exit codes in words, so a change to
// kExitDiffer or kExitTrouble must be made here as well.
void WriteDiffHelp(std::ostream& out) {
  out << "\nCompares the header fields, the export and import tables and the objects\n"
         "(matched by name: added, removed, grown, shrunk, configuration or contents\n"
         "changed) of two process files, and their total sizes in bytes.\n"
         "Exit codes: 0 the files are equal, 1 they differ, 2 a file cannot be read or\n"
         "is not a process file, or wrong usage.\n";
}

constexpr Option kDiffOptions[] = {{.name = "json", .help = "one JSON document on standard output"}};

// Uppercase hexadecimal with a 0x prefix, zero-padded to at least digits digits. For example,
// Hex(0x1A, 8) gives "0x0000001A". Longer values are not cut, and the 32-byte buffer holds any
// 64-bit value with its prefix.
std::string Hex(std::uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// One-line form of an export record for the text report. A record with an empty name is shown only
// as a placeholder, without its object, offset or flags.
std::string ExportText(const ProcessExportRecord& r) {
  if (r.name.empty()) return "(empty entry)";
  return DisplayQuote(r.name) + " object " + std::to_string(r.objectIndex) + ", offset " + Hex(r.entryOffset, 8) +
         ", flags " + Hex(r.flags, 2);
}

std::string ImportText(const ProcessImportRecord& r) {
  return DisplayQuote(r.processName) + ":" + DisplayQuote(r.entryName);
}

// Name written as the JSON "change" value. kSame leaves the switch and yields "same", although
// both writers skip kSame objects.
const char* KindName(ObjectChangeKind kind) {
  switch (kind) {
    case ObjectChangeKind::kAdded: return "added";
    case ObjectChangeKind::kRemoved: return "removed";
    case ObjectChangeKind::kGrown: return "grown";
    case ObjectChangeKind::kShrunk: return "shrunk";
    case ObjectChangeKind::kConfiguration: return "configuration";
    case ObjectChangeKind::kContents: return "contents";
    case ObjectChangeKind::kSame: break;
  }
  return "same";
}

// Text line for one changed object, built according to its kind. Size changes show old and new
// bytes, the signed delta from SignedText, and old and new units.
std::string ObjectText(const ObjectChange& o) {
  const std::string name = DisplayQuote(o.name);
  switch (o.Kind()) {
    case ObjectChangeKind::kAdded:
      return name + " added: " + std::to_string(o.newBytes) + " bytes (" + std::to_string(o.newUnits) + " units)";
    case ObjectChangeKind::kRemoved:
      return name + " removed: " + std::to_string(o.oldBytes) + " bytes (" + std::to_string(o.oldUnits) + " units)";
    case ObjectChangeKind::kGrown:
    case ObjectChangeKind::kShrunk: {
      std::string text = name + ": " + std::to_string(o.oldBytes) + " -> " + std::to_string(o.newBytes) +
                         " bytes (" + SignedText(o.Delta()) + "; " + std::to_string(o.oldUnits) + " -> " +
                         std::to_string(o.newUnits) + " units)";
      // A configuration change that comes with a size change is appended here, so it is not lost
      // when the kind is grown or shrunk.
      if (o.oldConfiguration != o.newConfiguration)
        text += ", configuration " + std::to_string(o.oldConfiguration) + " -> " + std::to_string(o.newConfiguration);
      return text;
    }
    case ObjectChangeKind::kConfiguration:
      return name + ": configuration " + std::to_string(o.oldConfiguration) + " -> " +
             std::to_string(o.newConfiguration);
    case ObjectChangeKind::kContents:
      // Only the new byte count is printed for a contents change.
      return name + ": contents changed, " + std::to_string(o.newBytes) + " bytes";
    case ObjectChangeKind::kSame: break;
  }
  return name;
}

// The index is recovered from the record's file offset, on the basis that fixed-size records
// follow the header directly. A record at kHeaderSize + 2 * kExportRecordSize gets index 2.
void WriteExportJson(JsonWriter& json, const ProcessExportRecord& r) {
  json.BeginObject();
  json.Key("name").String(r.name);
  json.Key("index").Number((r.fileOffset - process_layout::kHeaderSize) / process_layout::kExportRecordSize);
  json.Key("objectIndex").Number(r.objectIndex);
  json.Key("entryOffset").Number(r.entryOffset);
  json.Key("flags").Number(r.flags);
  json.EndObject();
}

void WriteImportJson(JsonWriter& json, const ProcessImportRecord& r) {
  json.BeginObject();
  json.Key("processName").String(r.processName);
  json.Key("entryName").String(r.entryName);
  json.EndObject();
}

// Number() takes an unsigned value, so a negative delta would wrap. Writing its decimal text keeps
// the sign; a delta of -16 appears as -16.
void WriteSigned(JsonWriter& json, std::int64_t value) { json.NumberText(std::to_string(value)); }

// Writes null for a side where the object does not exist. An added object therefore has "old":
// null rather than 0.
void WriteSize(JsonWriter& json, bool present, std::uint64_t value) {
  if (present)
    json.Number(value);
  else
    json.Null();
}

}  // namespace

const Command kDiffCommand = {"diff", "OLD NEW [--json]",
                              "Compare two process files: header, tables, objects and sizes", RunDiffCommand,
                              WriteDiffHelp, kDiffOptions};

// Each section is printed only when it has entries, in the order header, exports, imports,
// objects; the total line always follows.
void WriteDiffText(const ProcessDiff& diff, std::ostream& out) {
  if (!diff.header.empty()) {
    out << "Header:\n";
    for (const HeaderFieldChange& c : diff.header)
      out << "  " << c.field << ": " << DisplaySafe(c.oldValue) << " -> " << DisplaySafe(c.newValue) << '\n';
  }
  if (!diff.exports.empty()) {
    out << "Exports:\n";
    for (const ExportChange& c : diff.exports) {
      // An export change with no old record is an addition, one with no new record is a removal,
      // and one with both is a change.
      if (!c.oldRecord)
        out << "  added " << ExportText(*c.newRecord) << '\n';
      else if (!c.newRecord)
        out << "  removed " << ExportText(*c.oldRecord) << '\n';
      else
        out << "  changed " << ExportText(*c.oldRecord) << " -> " << ExportText(*c.newRecord) << '\n';
    }
  }
  if (!diff.imports.empty()) {
    out << "Imports:\n";
    // Each import change has only one side, so the presence of oldRecord alone decides between
    // "removed" and "added".
    for (const ImportChange& c : diff.imports)
      out << (c.oldRecord ? "  removed " : "  added ") << ImportText(c.oldRecord ? *c.oldRecord : *c.newRecord)
          << '\n';
  }
  if (diff.ObjectsChanged()) {
    out << "Objects:\n";
    for (const ObjectChange& o : diff.objects)
      if (o.Kind() != ObjectChangeKind::kSame) out << "  " << ObjectText(o) << '\n';
    // An order change is noted inside the Objects section.
    if (diff.orderChanged) out << "  the objects are in a different order\n";
  }
  // ", equal" is appended only when the whole diff is equal, not merely when the totals match.
  out << "Total: " << diff.oldTotal << " -> " << diff.newTotal << " bytes (" << SignedText(diff.TotalDelta())
      << ")" << (diff.Equal() ? ", equal" : "") << '\n';
}

// Every key is written even when its array is empty, so readers can rely on a fixed shape.
void WriteDiffJson(const ProcessDiff& diff, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("equal").Bool(diff.Equal());
  json.Key("header").BeginArray();
  for (const HeaderFieldChange& c : diff.header) {
    json.BeginObject();
    json.Key("field").String(c.field);
    json.Key("old").String(c.oldValue);
    json.Key("new").String(c.newValue);
    json.EndObject();
  }
  json.EndArray();

  json.Key("exports").BeginObject();
  json.Key("added").BeginArray();
  // The same export list is scanned once per array, and each pass keeps only the changes with the
  // matching side present. Within each array, entries keep the order of diff.exports.
  for (const ExportChange& c : diff.exports)
    if (!c.oldRecord) WriteExportJson(json, *c.newRecord);
  json.EndArray();
  json.Key("removed").BeginArray();
  for (const ExportChange& c : diff.exports)
    if (!c.newRecord) WriteExportJson(json, *c.oldRecord);
  json.EndArray();
  json.Key("changed").BeginArray();
  for (const ExportChange& c : diff.exports) {
    // Only changes with both records belong in "changed"; additions and removals were written
    // above.
    if (!c.oldRecord || !c.newRecord) continue;
    json.BeginObject();
    json.Key("name").String(c.newRecord->name);
    json.Key("old");
    WriteExportJson(json, *c.oldRecord);
    json.Key("new");
    WriteExportJson(json, *c.newRecord);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();

  json.Key("imports").BeginObject();
  json.Key("added").BeginArray();
  // Imports have no "changed" array because an import change always has a single side.
  for (const ImportChange& c : diff.imports)
    if (!c.oldRecord) WriteImportJson(json, *c.newRecord);
  json.EndArray();
  json.Key("removed").BeginArray();
  for (const ImportChange& c : diff.imports)
    if (!c.newRecord) WriteImportJson(json, *c.oldRecord);
  json.EndArray();
  json.EndObject();

  json.Key("objects").BeginArray();
  for (const ObjectChange& o : diff.objects) {
    // Unchanged objects are omitted, matching the text form.
    if (o.Kind() == ObjectChangeKind::kSame) continue;
    json.BeginObject();
    json.Key("name").String(o.name);
    json.Key("change").String(KindName(o.Kind()));
    json.Key("old");
    // Presence is taken from the index rather than the byte count, so a real object of zero bytes
    // shows 0 and not null.
    WriteSize(json, o.oldIndex.has_value(), o.oldBytes);
    json.Key("new");
    WriteSize(json, o.newIndex.has_value(), o.newBytes);
    json.Key("delta");
    WriteSigned(json, o.Delta());
    json.Key("oldUnits");
    WriteSize(json, o.oldIndex.has_value(), o.oldUnits);
    json.Key("newUnits");
    WriteSize(json, o.newIndex.has_value(), o.newUnits);
    json.Key("oldConfiguration");
    WriteSize(json, o.oldIndex.has_value(), o.oldConfiguration);
    json.Key("newConfiguration");
    WriteSize(json, o.newIndex.has_value(), o.newConfiguration);
    json.EndObject();
  }
  json.EndArray();
  json.Key("orderChanged").Bool(diff.orderChanged);
  json.Key("total").BeginObject();
  json.Key("old").Number(diff.oldTotal);
  json.Key("new").Number(diff.newTotal);
  json.Key("delta");
  WriteSigned(json, diff.TotalDelta());
  json.EndObject();
  json.EndObject();
  out << '\n';
}

// Runs the diff command: parses the operands, compares the two files, prints the report and
// returns the exit code.
int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const FileOperands parsed = ParseFileOperands(kDiffCommand, args, out, err);
  // When ParseFileOperands has already settled the outcome, its exit code is returned unchanged.
  if (parsed.exit) return *parsed.exit;
  const std::vector<std::string>& files = parsed.files;
  const bool json = parsed.json;
  // Exactly two operands are accepted: the old file first, then the new one.
  if (files.size() != 2) return UsageError(kDiffCommand, "two process files are needed", err);

  ProcessDiff diff;
  // Both files are fully read and compared before anything is printed. Any VornelError therefore
  // yields one error message, no partial report, and kExitTrouble.
  try {
    const ProcessFileInfo oldInfo = ReadProcessFileSummary(files[0]);
    const ProcessFileInfo newInfo = ReadProcessFileSummary(files[1]);
    diff = DiffProcessFiles(oldInfo, newInfo);
    // Receives the diff built just above, so it must run after DiffProcessFiles.
    CompareObjectContents(files[0], files[1], oldInfo, newInfo, diff);
  } catch (const VornelError& e) {
    ReportError(e.what(), err);
    return kExitTrouble;
  }
  if (json)
    WriteDiffJson(diff, out);
  else
    WriteDiffText(diff, out);
  return diff.Equal() ? kExitOk : kExitDiffer;
}

}  // namespace vornel
