/*
 * Reads one whole process file into a ProcessFileInfo and prints it, either as aligned text tables
 * or as one JSON document. The text form writes the header table, then the export, import and
 * object tables, each after its count line, and a warnings section only when there are warnings.
 * The JSON form writes the same data plus raw fields such as file offsets, the configuration word
 * and the content offset, with every key always present. A read error prints only a message and
 * returns kExitFailure.
 */
#include "cli/inspect_command.h"

#include <algorithm>
#include <cstdio>

#include "cli/json_writer.h"
#include "cli/text_escape.h"
#include "formats/process_file_texts.h"
#include "text/error.h"

namespace vornel {

namespace {

constexpr Option kInspectOptions[] = {kJsonOption};

}  // namespace

const Command kInspectCommand = {"inspect", "FILE.process [--json]",
                                 "Show the header, the export and import tables and the objects of a process file",
                                 RunInspectCommand, nullptr, kInspectOptions};

namespace {

// Plain decimal text for a table cell.
std::string Dec(std::uint64_t value) { return std::to_string(value); }

// Uppercase hexadecimal with a 0x prefix, zero-padded to at least digits digits. For example,
// Hex(0x3, 4) gives "0x0003".
std::string Hex(std::uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Two lowercase hex digits per byte, with the separator placed only between bytes. Bytes 0x0A 0xFF
// give "0a ff" with " " and "0aff" with "". Empty input gives an empty string.
std::string HexBytes(std::string_view bytes, const char* separator) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += separator;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

// Columns padded to their widest cell, counted in characters of UTF-8.
class TextTable {
 public:
  // Rows may have different numbers of cells; a short row simply leaves the later columns blank.
  void AddRow(std::vector<std::string> cells) { m_rows.push_back(std::move(cells)); }

  // First finds each column's width over all rows, growing the width list as longer rows appear.
  // Each line then starts with two spaces and pads every cell but the last to its column width
  // plus one space. No line has trailing spaces. Row {"a", "b"} with column 0 of width 3 prints "
  // a    b".
  void Write(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const auto& row : m_rows) {
      widths.resize(std::max(widths.size(), row.size()), 0);
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    }
    for (const auto& row : m_rows) {
      std::string line = " ";
      for (std::size_t i = 0; i < row.size(); ++i) {
        line += ' ';
        line += row[i];
        if (i + 1 < row.size()) line.append(widths[i] - Width(row[i]) + 1, ' ');
      }
      out << line << '\n';
    }
  }

 private:
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is one per code point.
  // "é", stored as two bytes, counts 1.
  static std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }

  // Rows in the order they were added, printed in that order.
  std::vector<std::vector<std::string>> m_rows;
};

void WriteHeaderText(const ProcessFileHeader& header, std::ostream& out) {
  TextTable table;
  table.AddRow({"Magic", DisplayQuote(header.magic)});
  table.AddRow({"Process name", DisplayQuote(header.processName)});
  table.AddRow({"Process word", Hex(header.processWord, 8)});
  table.AddRow({"Task ID", Hex(header.taskId, 4) + " (" + Dec(header.taskId) + ")"});
  table.AddRow({"Privilege level", Dec(header.privilegeLevel)});
  table.AddRow({"Flags", ProcessFlagsText(header)});
  // The entry selector is optional and is shown as "none" when absent.
  table.AddRow({"Entry selector", header.entrySelector ? "object " + Dec(*header.entrySelector) : "none"});
  table.AddRow({"Entry offset", Hex(header.entryOffset, 8) + " (" + Dec(header.entryOffset) + ")"});
  table.AddRow({"Max memory", Dec(header.maxMemoryUnits) + " units (" + Dec(header.maxMemoryBytes) + " bytes)"});
  table.AddRow({"Max objects", Dec(header.maxObjects)});
  table.AddRow({"System stack", Dec(header.systemStackBytes) + " bytes"});
  // The raw timer count is shown together with its conversion from TimerMicroseconds.
  table.AddRow({"Process timer", Dec(header.timerUnits) + " units of 0.2 microseconds (" +
                                     TimerMicroseconds(header.timerUnits) + " microseconds)"});
  table.AddRow({"System queue", Dec(header.systemQueueLength)});
  table.AddRow({"Regular queue", Dec(header.regularQueueLength)});
  // stackUnits and stackBytes are read in parallel by privilege level, starting at CPL0, so
  // stackBytes must be at least as long as stackUnits.
  for (std::size_t level = 0; level < header.stackUnits.size(); ++level)
    table.AddRow({"CPL" + Dec(level) + " stack",
                  Dec(header.stackUnits[level]) + " units (" + Dec(header.stackBytes[level]) + " bytes)"});
  table.AddRow({"Export count", Dec(header.exportCount)});
  table.AddRow({"Import count", Dec(header.importCount)});
  out << "Header\n";
  table.Write(out);
}

void WriteExportsText(const std::vector<ProcessExportRecord>& exports, std::ostream& out) {
  // The count line is printed even when the table is empty.
  out << "\nExports: " << exports.size() << '\n';
  if (exports.empty()) return;
  TextTable table;
  table.AddRow({"#", "Name", "Object", "Offset", "Flags", "PL", "Type", "Permissions"});
  for (std::size_t i = 0; i < exports.size(); ++i) {
    const ProcessExportRecord& record = exports[i];
    // An empty entry gives a row of only two cells; TextTable pads only the cells a row has.
    if (record.name.empty()) {
      table.AddRow({Dec(i), "(empty entry)"});
      continue;
    }
    table.AddRow({Dec(i), DisplayQuote(record.name), Dec(record.objectIndex), Hex(record.entryOffset, 8),
                  Hex(record.flags, 2), Dec(record.privilegeLevel), std::string(EntryTypeName(record.entryType)),
                  PermissionsText(record)});
  }
  table.Write(out);
}

void WriteImportsText(const std::vector<ProcessImportRecord>& imports, std::ostream& out) {
  out << "\nImports: " << imports.size() << '\n';
  if (imports.empty()) return;
  TextTable table;
  table.AddRow({"#", "Process", "Entry"});
  for (std::size_t i = 0; i < imports.size(); ++i)
    table.AddRow({Dec(i), DisplayQuote(imports[i].processName), DisplayQuote(imports[i].entryName)});
  table.Write(out);
}

void WriteObjectsText(const std::vector<ProcessObject>& objects, std::ostream& out) {
  out << "\nObjects: " << objects.size() << '\n';
  if (objects.empty()) return;
  TextTable table;
  table.AddRow({"#", "Offset", "Name", "Units", "Bytes", "Config", "Content", "Padding", "File size", "First bytes"});
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ProcessObject& object = objects[i];
    // The file size is known only as a range. One number is shown when the bounds meet, otherwise
    // "min to max".
    const std::string fileSize = object.fileSizeMin == object.fileSizeMax
                                     ? Dec(object.fileSizeMin)
                                     : Dec(object.fileSizeMin) + " to " + Dec(object.fileSizeMax);
    table.AddRow({Dec(i), Dec(object.fileOffset), DisplayQuote(object.name), Dec(object.lengthUnits),
                  Dec(object.lengthBytes), Dec(object.configurationIndex), Dec(object.contentLength),
                  Dec(object.paddingLength), fileSize, HexBytes(object.contentHead, " ")});
  }
  table.Write(out);
  // The note comes after the table and explains the Content and File size columns.
  out << "  Content counts the bytes before the trailing 0xFF padding. The size of an object's\n"
         "  file is not stored: the length only bounds it, since the file may end in 0xFF bytes.\n";
}

void WriteWarningsText(const std::vector<std::string>& warnings, std::ostream& out) {
  // The whole section, heading included, is left out when there are no warnings.
  if (warnings.empty()) return;
  out << "\nWarnings: " << warnings.size() << '\n';
  for (const std::string& warning : warnings) out << "  " << DisplaySafe(warning) << '\n';
}

// Mirrors the header table. The four flags become separate booleans, and the stacks become an
// array with one entry per privilege level.
void WriteHeaderJson(const ProcessFileHeader& header, JsonWriter& json) {
  json.BeginObject();
  json.Key("magic").String(header.magic);
  json.Key("processName").String(header.processName);
  json.Key("processWord").Number(header.processWord);
  json.Key("taskId").Number(header.taskId);
  json.Key("privilegeLevel").Number(header.privilegeLevel);
  json.Key("flags").BeginObject();
  json.Key("messageProcessing").Bool(header.messageProcessing);
  json.Key("processSwitch").Bool(header.processSwitch);
  json.Key("interruptEnable").Bool(header.interruptEnable);
  json.Key("systemError").Bool(header.systemError);
  json.EndObject();
  // An absent entry selector is written as an explicit null, so the key is always present.
  if (header.entrySelector)
    json.Key("entrySelector").Number(*header.entrySelector);
  else
    json.Key("entrySelector").Null();
  json.Key("entryOffset").Number(header.entryOffset);
  json.Key("maxMemoryUnits").Number(header.maxMemoryUnits);
  json.Key("maxMemoryBytes").Number(header.maxMemoryBytes);
  json.Key("maxObjects").Number(header.maxObjects);
  json.Key("systemStackBytes").Number(header.systemStackBytes);
  json.Key("timerUnits").Number(header.timerUnits);
  // NumberText is used because Number() writes only unsigned integers, and the microsecond value
  // is preformatted text.
  json.Key("timerMicroseconds").NumberText(TimerMicroseconds(header.timerUnits));
  json.Key("systemQueueLength").Number(header.systemQueueLength);
  json.Key("regularQueueLength").Number(header.regularQueueLength);
  json.Key("stacks").BeginArray();
  for (std::size_t level = 0; level < header.stackUnits.size(); ++level) {
    json.BeginObject();
    json.Key("privilegeLevel").Number(level);
    json.Key("units").Number(header.stackUnits[level]);
    json.Key("bytes").Number(header.stackBytes[level]);
    json.EndObject();
  }
  json.EndArray();
  json.Key("exportCount").Number(header.exportCount);
  json.Key("importCount").Number(header.importCount);
  json.EndObject();
}

// The index here is the record's position in the vector. "empty" repeats whether the name is
// empty, for readers that skip such entries.
void WriteExportJson(const ProcessExportRecord& record, std::size_t index, JsonWriter& json) {
  json.BeginObject();
  json.Key("index").Number(index);
  json.Key("fileOffset").Number(record.fileOffset);
  json.Key("name").String(record.name);
  json.Key("empty").Bool(record.name.empty());
  json.Key("objectIndex").Number(record.objectIndex);
  json.Key("entryOffset").Number(record.entryOffset);
  json.Key("flags").Number(record.flags);
  json.Key("privilegeLevel").Number(record.privilegeLevel);
  json.Key("entryType").Number(record.entryType);
  json.Key("entryTypeName").String(EntryTypeName(record.entryType));
  json.Key("permissions").BeginObject();
  json.Key("interruptsEnabled").Bool(record.interruptsEnabled);
  json.Key("processSwitchingEnabled").Bool(record.processSwitchingEnabled);
  json.Key("messagesEnabled").Bool(record.messagesEnabled);
  json.Key("useSendersCplAndTaskId").Bool(record.useSendersCplAndTaskId);
  json.EndObject();
  json.EndObject();
}

void WriteObjectJson(const ProcessObject& object, std::size_t index, JsonWriter& json) {
  json.BeginObject();
  json.Key("index").Number(index);
  json.Key("fileOffset").Number(object.fileOffset);
  json.Key("name").String(object.name);
  json.Key("lengthUnits").Number(object.lengthUnits);
  json.Key("lengthBytes").Number(object.lengthBytes);
  json.Key("configurationWord").Number(object.configurationWord);
  json.Key("configurationIndex").Number(object.configurationIndex);
  json.Key("contentOffset").Number(object.contentOffset);
  json.Key("contentLength").Number(object.contentLength);
  json.Key("paddingLength").Number(object.paddingLength);
  json.Key("fileSizeMin").Number(object.fileSizeMin);
  json.Key("fileSizeMax").Number(object.fileSizeMax);
  // The content head is joined with no separator, giving one hex string.
  json.Key("contentHead").String(HexBytes(object.contentHead, ""));
  json.EndObject();
}

}  // namespace

// The text report is written section by section in file order, after a line with the path and the
// file length.
void WriteInspectText(const ProcessFileInfo& info, std::ostream& out) {
  out << "Process file " << DisplayQuote(info.path) << ", " << info.fileLength << " bytes\n\n";
  WriteHeaderText(info.header, out);
  WriteExportsText(info.exports, out);
  WriteImportsText(info.imports, out);
  WriteObjectsText(info.objects, out);
  WriteWarningsText(info.warnings, out);
}

void WriteInspectJson(const ProcessFileInfo& info, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("file").String(info.path);
  json.Key("fileLength").Number(info.fileLength);
  json.Key("header");
  WriteHeaderJson(info.header, json);
  json.Key("exports").BeginArray();
  for (std::size_t i = 0; i < info.exports.size(); ++i) WriteExportJson(info.exports[i], i, json);
  json.EndArray();
  json.Key("imports").BeginArray();
  // Import records are written inline because they have only a few fields; each carries its
  // position and its file offset.
  for (std::size_t i = 0; i < info.imports.size(); ++i) {
    json.BeginObject();
    json.Key("index").Number(i);
    json.Key("fileOffset").Number(info.imports[i].fileOffset);
    json.Key("processName").String(info.imports[i].processName);
    json.Key("entryName").String(info.imports[i].entryName);
    json.EndObject();
  }
  json.EndArray();
  json.Key("objects").BeginArray();
  for (std::size_t i = 0; i < info.objects.size(); ++i) WriteObjectJson(info.objects[i], i, json);
  json.EndArray();
  json.Key("warnings").BeginArray();
  // Warnings are written as plain JSON strings, without the DisplaySafe treatment used in the text
  // form.
  for (const std::string& warning : info.warnings) json.String(warning);
  json.EndArray();
  json.EndObject();
}

// Runs the inspect command: parses the operands, reads exactly one file and prints the report as
// text or JSON.
int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const FileOperands parsed = ParseFileOperands(kInspectCommand, args, out, err);
  if (parsed.exit) return *parsed.exit;
  const std::vector<std::string>& files = parsed.files;
  const bool json = parsed.json;
  // The message depends on whether no file or more than one file was given.
  if (files.size() != 1)
    return UsageError(kInspectCommand, files.empty() ? "no file given" : "only one file can be inspected", err);

  // Read everything first, so an invalid file gives no partial report.
  ProcessFileInfo info;
  try {
    info = ReadProcessFile(files[0]);
  } catch (const VornelError& e) {
    ReportError(e.what(), err);
    // A read failure returns kExitFailure.
    return kExitFailure;
  }
  if (json)
    WriteInspectJson(info, out);
  else
    WriteInspectText(info, out);
  return kExitOk;
}

}  // namespace vornel
