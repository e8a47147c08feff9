#include "formats/process_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "formats/object_file.h"
#include "formats/process_diff.h"
#include "formats/process_file_reader.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/entries.h"
#include "project/project_outputs.h"
#include "project/workspace.h"
#include "text/error.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

namespace L = process_layout;

// Records are zero-filled first, so these only ever write their own bytes.
void PutU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A text cut to its field; a text that fills the field has no terminating zero.
void PutText(std::uint8_t* at, std::size_t fieldSize, std::string_view text) {
  // An empty view may have no data pointer at all.
  if (!text.empty()) std::memcpy(at, text.data(), std::min(text.size(), fieldSize));
}

std::uint16_t Low16(std::int64_t value) { return static_cast<std::uint16_t>(value); }

// A spin field's value as its control holds it once the user has left it, so an
// out-of-range typed privilege level cannot spill into the flag bits.
int SpinValueInRange(const std::string& text, SpinRange range) {
  return std::clamp(SpinValue(text, range), range.min, range.max);
}

struct ProcessHeader {
  std::string_view name;
  std::uint32_t processWord = 0;
  std::uint32_t entryOffset = 0;
  std::uint32_t maxMemoryUnits = 0;
  std::uint32_t maxObjects = 0;
  std::uint32_t systemStack = 0;
  std::uint32_t timerTicks = 0;
  std::uint16_t systemQueue = 0;
  std::uint16_t regularQueue = 0;
  std::array<std::uint16_t, 4> stackUnits{};
  std::uint16_t exportCount = 0;
  std::uint16_t importCount = 0;
};

ProcessHeader ProcessHeaderOf(const ProcessSettings& settings, std::size_t exportCount, std::size_t importCount) {
  ProcessHeader header;
  header.name = settings.processName;

  std::uint32_t word = static_cast<std::uint16_t>(settings.TaskIdValue());
  word |= static_cast<std::uint32_t>(SpinValueInRange(settings.cpl, kCplRange)) << L::kPrivilegeLevelShift;
  for (std::size_t item = 0; item < kFlagCount; ++item) {
    if (settings.flags[item]) word |= L::ProcessFlagBit(item);
  }
  // No selection (-1) gives all ones.
  word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(settings.entrySelector)) << L::kSelectorShift;
  header.processWord = word;

  header.entryOffset = static_cast<std::uint32_t>(settings.EntryOffsetValue());
  header.maxMemoryUnits = static_cast<std::uint32_t>(settings.MaxMemoryOr()) >> L::kUnitShift;
  header.maxObjects = static_cast<std::uint32_t>(settings.MaxObjectsOr());
  header.systemStack = static_cast<std::uint32_t>(settings.SystemStackOr());
  // Microseconds in units of 0.2 us.
  header.timerTicks = static_cast<std::uint32_t>(static_cast<std::int64_t>(settings.TimerOr()) * 5);
  header.systemQueue = Low16(SpinValueInRange(settings.systemQueue, kQueueRange));
  header.regularQueue = Low16(SpinValueInRange(settings.regularQueue, kQueueRange));
  for (std::size_t level = 0; level < 4; ++level) {
    header.stackUnits[level] = Low16(SpinValueInRange(settings.stacks[level], kStackRange) >> L::kUnitShift);
  }
  header.exportCount = Low16(static_cast<std::int64_t>(exportCount));
  header.importCount = Low16(static_cast<std::int64_t>(importCount));
  return header;
}

std::array<std::uint8_t, kProcessHeaderSize> EncodeProcessHeader(const ProcessHeader& header) {
  std::array<std::uint8_t, kProcessHeaderSize> bytes{};
  std::uint8_t* out = bytes.data();
  std::memcpy(out + L::kMagicOffset, L::kMagic, L::kMagicSize);
  PutText(out + L::kNameOffset, L::kNameSize, header.name);
  PutU32(out + L::kProcessWordOffset, header.processWord);
  PutU32(out + L::kEntryOffsetOffset, header.entryOffset);
  PutU32(out + L::kMaxMemoryOffset, header.maxMemoryUnits);
  PutU32(out + L::kMaxObjectsOffset, header.maxObjects);
  PutU32(out + L::kSystemStackOffset, header.systemStack);
  PutU32(out + L::kTimerOffset, header.timerTicks);
  PutU16(out + L::kSystemQueueOffset, header.systemQueue);
  PutU16(out + L::kRegularQueueOffset, header.regularQueue);
  for (std::size_t level = 0; level < 4; ++level) PutU16(out + L::kStacksOffset + 2 * level, header.stackUnits[level]);
  PutU16(out + L::kExportCountOffset, header.exportCount);
  PutU16(out + L::kImportCountOffset, header.importCount);
  return bytes;
}

struct ExportRecord {
  std::string name;
  std::uint8_t objectIndex = 0;
  std::uint8_t flags = 0;
  std::uint32_t offset = 0;
};

// Nothing for an entry without a name: its record stays all zero.
std::optional<ExportRecord> ExportRecordOf(std::string_view entry) {
  ExportEntryFields fields = SplitExportEntry(entry);
  if (fields.name.empty()) return std::nullopt;
  ExportRecord record;
  record.name = std::move(fields.name);
  record.offset = static_cast<std::uint32_t>(HexToInt64(fields.offset));
  record.objectIndex = static_cast<std::uint8_t>(StrToIntDef(fields.object, 0));
  record.flags = EntryFlagsByte(fields.flags);
  return record;
}

void EncodeExportRecord(const ExportRecord& record, std::uint8_t* out) {
  PutText(out, L::kExportNameSize, record.name);
  out[L::kExportObjectOffset] = record.objectIndex;
  out[L::kExportFlagsOffset] = record.flags;
  PutU32(out + L::kExportEntryOffset, record.offset);
}

void EncodeImportRecord(std::string_view entry, std::uint8_t* out) {
  const ImportEntryFields fields = SplitImportEntry(entry);
  PutText(out, L::kImportNameSize, fields.processName);
  PutText(out + L::kImportEntryNameOffset, L::kImportNameSize, fields.entryName);
}

std::vector<std::uint8_t> ExportTable(const std::vector<std::string>& entries) {
  std::vector<std::uint8_t> table(entries.size() * kExportRecordSize, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (const auto record = ExportRecordOf(entries[i])) EncodeExportRecord(*record, &table[i * kExportRecordSize]);
  }
  return table;
}

std::vector<std::uint8_t> ImportTable(const std::vector<std::string>& entries) {
  std::vector<std::uint8_t> table(entries.size() * kImportRecordSize, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) EncodeImportRecord(entries[i], &table[i * kImportRecordSize]);
  return table;
}

// Collects the output in one fixed buffer and hands it to the file when full.
class OutputBuffer {
 public:
  explicit OutputBuffer(AtomicFile& file) : m_file(file), m_bytes(kProcessCopyBufferSize) {}

  std::span<std::uint8_t> Space() { return std::span(m_bytes).subspan(m_used); }
  void Advance(std::size_t count) { m_used += count; }

  // Makes room when the buffer is full.
  [[nodiscard]] bool MakeRoom() { return m_used < m_bytes.size() || Flush(); }

  [[nodiscard]] bool Append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      if (!MakeRoom()) return false;
      const std::size_t n = std::min(bytes.size(), Space().size());
      std::memcpy(Space().data(), bytes.data(), n);
      Advance(n);
      bytes = bytes.subspan(n);
    }
    return true;
  }

  [[nodiscard]] bool Fill(std::uint8_t value, std::uint64_t count) {
    while (count > 0) {
      if (!MakeRoom()) return false;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, Space().size()));
      std::memset(Space().data(), value, n);
      Advance(n);
      count -= n;
    }
    return true;
  }

  [[nodiscard]] bool Flush() {
    const bool ok = m_file.Write(m_bytes.data(), m_used);
    m_used = 0;
    return ok;
  }

 private:
  AtomicFile& m_file;
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_used = 0;
};

// One pass over the project into the prepared file.
class ProcessWriter {
 public:
  ProcessWriter(Workspace& workspace, AtomicFile& file, MissingObjects missing, const HarvestedObjects* harvested,
                const ExcludedObjects* excluded)
      : m_workspace(workspace),
        m_file(file),
        m_out(file),
        m_missing(missing),
        m_harvested(harvested),
        m_excluded(excluded) {}

  ProcessFileResult Run() {
    m_result.path = m_file.Target();
    if (const auto refusal = Refusal()) return Failed(*refusal);
    if (!m_file.Open()) return WriteFailedAt();

    const auto& exports = m_workspace.ExportList();
    const auto& imports = m_workspace.ImportList();
    const auto header = EncodeProcessHeader(ProcessHeaderOf(m_workspace.Settings(), exports.size(), imports.size()));
    if (!m_out.Append(header) || !m_out.Append(ExportTable(exports)) || !m_out.Append(ImportTable(imports)))
      return WriteFailedAt();

    for (const TreeNode* node : m_workspace.Tree().NodesOfKind(nkBinary)) {
      if (m_excluded && !m_excluded->empty()) {
        std::string path = m_workspace.ResolvedPath(node->Text());
        if (m_excluded->contains(path)) {
          m_result.excludedObjects.push_back(std::move(path));
          continue;
        }
      }
      if (!WriteObject(*node)) return m_writeFailed ? WriteFailedAt() : Failed(m_error);
    }
    if (m_missing == MissingObjects::kRefuse && !m_result.skipped.empty()) {
      const std::size_t n = m_result.skipped.size();
      return Failed(std::to_string(n) + (n == 1 ? " object file left out" : " object files left out"));
    }
    if (!m_out.Flush() || !m_file.Commit()) return WriteFailedAt();

    m_result.warnings = ProcessFileWarnings(m_workspace);
    // Only a file that really replaced the old one changes the session.
    for (const auto& [descriptor, units] : m_lengths) descriptor->SetLength(units);
    m_result.written = true;
    m_result.size = m_file.BytesWritten();
    return m_result;
  }

 private:
  // Reasons to write nothing at all, found before the file is touched.
  std::optional<std::string> Refusal() const {
    if (m_workspace.ProjectDir().empty()) return std::string("no project is open");
    // A name that is not a plain file name could put the file outside the project folder.
    if (auto refusal = ProcessNameRefusal(m_workspace)) return refusal;
    // The counts are 16-bit: more records would be misread as objects.
    if (m_workspace.ExportList().size() > kMaxProcessEntries)
      return FormatMessage("more than %s exported procedure entries", {std::to_string(kMaxProcessEntries)});
    if (m_workspace.ImportList().size() > kMaxProcessEntries)
      return FormatMessage("more than %s imported procedure entries", {std::to_string(kMaxProcessEntries)});
    return std::nullopt;
  }

  // The file itself could not be written: named as every writer names it.
  ProcessFileResult WriteFailedAt() {
    const std::string reason = m_file.Error();
    ProcessFileResult result = Failed(reason);
    result.writeError = WriteFileError(m_result.path, reason).what();
    return result;
  }

  ProcessFileResult Failed(std::string reason) {
    m_file.Discard();
    m_result.written = false;
    m_result.size = 0;
    m_result.reason = std::move(reason);
    return m_result;
  }

  // False stops the whole file; an object that cannot be opened is only left out.
  bool WriteObject(const TreeNode& node) {
    const std::string path = m_workspace.ResolvedPath(node.Text());
    m_objectPath = path;
    ObjectDescriptor* slot = m_workspace.Slots().At(node.Tag());
    // A harvested object is taken only from inside its list's folder, as the harvest took it.
    std::string listFolder;
    if (m_harvested) {
      if (const auto it = m_harvested->find(path); it != m_harvested->end()) listFolder = it->second;
    }
    std::variant<OpenedFile, ObjectFileRefusal> opened = ObjectFileRefusal{};
    if (slot) opened = OpenObjectFile(path, listFolder);
    if (const auto* refusal = std::get_if<ObjectFileRefusal>(&opened)) {
      m_result.skipped.push_back(path);
      m_result.skippedReasons.push_back(refusal->refused ? refusal->reason : std::string());
      return true;
    }
    const OpenedFile* input = &std::get<OpenedFile>(opened);
    // Taken now, at the moment of writing.
    const std::uint64_t size = input->size;
    if (size > kMaxObjectFileSize) {
      m_error = FormatMessage("the object file \"%s\" is 2 GiB or larger", {path});
      return false;
    }
    const std::uint32_t units = ObjectLengthUnits(size);
    ObjectDescriptor descriptor = *slot;
    descriptor.SetLength(units);
    m_lengths.emplace_back(slot, units);
    if (!m_out.Append(descriptor.Raw())) return WriteFailed();

    // At most the measured size is taken; whatever a shrunken file no longer
    // holds stays 0xFF, like the padding after it.
    const auto copied =
        size < kProcessKernelCopyMin ? ReadIntoBuffer(input->fd.Get(), size) : CopyInKernel(input->fd.Get(), size);
    if (!copied) return false;
    const std::uint64_t padding = std::uint64_t{units} * L::kUnitSize - L::kDescriptorSize - size;
    if (!m_out.Fill(L::kPadding, size - *copied + padding)) return WriteFailed();
    return true;
  }

  // A small object joins the gathered bytes: one read, and its share of one
  // write per buffer, costs fewer calls than a flush and a copy of its own.
  std::optional<std::uint64_t> ReadIntoBuffer(int fd, std::uint64_t size) {
    std::uint64_t copied = 0;
    while (copied < size) {
      if (!m_out.MakeRoom()) {
        WriteFailed();
        return std::nullopt;
      }
      const auto space = m_out.Space();
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, space.size()));
      const std::ptrdiff_t n = ReadSome(fd, space.data(), want);
      if (n < 0) {
        ReadFailed(errno);
        return std::nullopt;
      }
      if (n == 0) break;
      m_out.Advance(static_cast<std::size_t>(n));
      copied += static_cast<std::uint64_t>(n);
    }
    return copied;
  }

  // A larger object goes straight from file to file, in the kernel where it can.
  std::optional<std::uint64_t> CopyInKernel(int fd, std::uint64_t size) {
    AdviseSequentialRead(fd);
    if (!m_out.Flush()) {
      WriteFailed();
      return std::nullopt;
    }
    const CopyResult copy = m_file.CopyFrom(fd, size);
    if (copy.error == 0) return copy.copied;
    if (copy.inputFailed) {
      ReadFailed(copy.error);
    } else {
      WriteFailed();
    }
    return std::nullopt;
  }

  void ReadFailed(int error) {
    m_error = FormatMessage("cannot read \"%s\": %s", {m_objectPath, std::strerror(error)});
  }

  bool WriteFailed() {
    m_error = m_file.Error();
    m_writeFailed = true;
    return false;
  }

  Workspace& m_workspace;
  AtomicFile& m_file;
  OutputBuffer m_out;
  MissingObjects m_missing;
  const HarvestedObjects* m_harvested;
  const ExcludedObjects* m_excluded;
  ProcessFileResult m_result;
  std::string m_error;
  std::string m_objectPath;  // the object being written, for a read error
  bool m_writeFailed = false;  // m_error is the output's, not an object's
  // New length words, stored once the file is in place.
  std::vector<std::pair<ObjectDescriptor*, std::uint32_t>> m_lengths;
};

}  // namespace

std::string ProcessFilePath(const Workspace& workspace) {
  return ProjectOutputPath(workspace, ProjectOutput::kProcessFile);
}

std::vector<std::string> ProcessFileWarnings(const Workspace& workspace) {
  std::vector<std::string> warnings;
  const auto& names = workspace.ObjectNames();
  if (workspace.Settings().entrySelector < 0) warnings.push_back("No entry point is selected");
  const auto& exports = workspace.ExportList();
  for (std::size_t i = 0; i < exports.size(); ++i) {
    const ExportEntryFields fields = SplitExportEntry(exports[i]);
    // A nameless entry is written all zero; its object does not matter.
    if (fields.name.empty() || !fields.object.empty()) continue;
    const std::string object = names.empty() ? std::string("0, which is no object")
                                             : "0 \"" + names.front() + "\"";
    warnings.push_back(FormatMessage("Export %s \"%s\" has no object; it is written with object %s",
                                     {std::to_string(i), fields.name, object}));
  }
  // An import with neither a process nor an entry name can link to nothing.
  const auto& imports = workspace.ImportList();
  for (std::size_t i = 0; i < imports.size(); ++i) {
    const ImportEntryFields fields = SplitImportEntry(imports[i]);
    if (fields.processName.empty() && fields.entryName.empty())
      warnings.push_back(FormatMessage("Import %s is empty; it is written with empty names", {std::to_string(i)}));
  }
  return warnings;
}

ProcessFileResult WriteProcessFile(Workspace& workspace, AtomicFile& file, MissingObjects missing,
                                   const HarvestedObjects* harvested, const ExcludedObjects* excluded) {
  return ProcessWriter(workspace, file, missing, harvested, excluded).Run();
}

ProcessFileResult CreateProcessFile(Workspace& workspace, MissingObjects missing, const HarvestedObjects* harvested,
                                    const ExcludedObjects* excluded) {
  if (auto refusal = ProcessNameRefusal(workspace)) {
    ProcessFileResult refused;
    refused.path = workspace.ProjectDir();
    refused.reason = std::move(*refusal);
    return refused;
  }
  const std::string path = ProcessFilePath(workspace);
  // Kept before the write replaces it: only the header, tables and descriptors.
  std::shared_ptr<const ProcessFileInfo> previous;
  bool previousUnreadable = false;
  if (FileExists(path)) {
    try {
      previous = std::make_shared<const ProcessFileInfo>(ReadProcessFileSummary(path));
    } catch (const VornelError&) {
      previousUnreadable = true;
    }
  }
  AtomicFile file(path);
  ProcessFileResult result = WriteProcessFile(workspace, file, missing, harvested, excluded);
  if (result.written) {
    result.previous = std::move(previous);
    result.previousUnreadable = previousUnreadable;
    result.changeLine = ProcessRewriteLine(result);
  }
  return result;
}

std::string ProcessRewriteLine(const ProcessFileResult& result) {
  const std::string name = ExtractFileName(result.path);
  if (result.previousUnreadable)
    return name + ": " + std::to_string(result.size) + " bytes (the file it replaced was not a readable process file)";
  try {
    return ProcessChangeLine(name, result.previous.get(), ReadProcessFileSummary(result.path));
  } catch (const VornelError& error) {
    return name + ": " + std::to_string(result.size) + " bytes (cannot be read back: " + error.what() + ")";
  }
}

std::string ProcessFileStatusText(const ProcessFileResult& result) {
  if (!result.written) return FormatMessage("Process file not written: %s: %s", {result.path, result.reason});
  std::string text =
      FormatMessage("Process file written: %s (%s bytes)", {result.path, std::to_string(result.size)});
  if (!result.skipped.empty()) {
    text += "; left out, cannot be opened: ";
    for (std::size_t i = 0; i < result.skipped.size(); ++i) {
      if (i > 0) text += ", ";
      text += result.skipped[i];
      if (i < result.skippedReasons.size() && !result.skippedReasons[i].empty())
        text += " (" + result.skippedReasons[i] + ")";
    }
  }
  for (const std::string& warning : result.warnings) text += "; " + warning;
  return text;
}

}  // namespace vornel
