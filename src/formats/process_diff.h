#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/process_file_reader.h"

namespace vornel {

// One header field whose value differs, both values as text.
struct HeaderFieldChange {
  std::string field;  // "Max memory", "Task ID"...
  std::string oldValue;
  std::string newValue;
};

// A table entry present on one side only, or on both with different fields.
// Exports are matched by name, imports by their process and entry names;
// duplicates pair up in the order they appear.
struct ExportChange {
  std::optional<ProcessExportRecord> oldRecord;
  std::optional<ProcessExportRecord> newRecord;
};

struct ImportChange {
  std::optional<ProcessImportRecord> oldRecord;
  std::optional<ProcessImportRecord> newRecord;
};

enum class ObjectChangeKind { kSame, kAdded, kRemoved, kGrown, kShrunk, kConfiguration, kContents };

// One object of either file, matched by name (duplicates in order).
struct ObjectChange {
  std::string name;
  std::optional<std::size_t> oldIndex;
  std::optional<std::size_t> newIndex;
  std::uint64_t oldBytes = 0;  // 0 when absent
  std::uint64_t newBytes = 0;
  std::uint32_t oldUnits = 0;
  std::uint32_t newUnits = 0;
  std::uint8_t oldConfiguration = 0;
  std::uint8_t newConfiguration = 0;
  // Set only by CompareObjectContents, for objects of the same length.
  bool contentsDiffer = false;

  std::int64_t Delta() const { return static_cast<std::int64_t>(newBytes) - static_cast<std::int64_t>(oldBytes); }
  // The most telling change: presence, then size, then configuration, then contents.
  ObjectChangeKind Kind() const;
};

struct ProcessDiff {
  std::vector<HeaderFieldChange> header;
  std::vector<ExportChange> exports;  // only the entries that differ
  std::vector<ImportChange> imports;
  // Every object of both files: the new file's in its order, then the removed ones.
  std::vector<ObjectChange> objects;
  // The matched objects are not in the same order in both files.
  bool orderChanged = false;
  std::uint64_t oldTotal = 0;  // file lengths in bytes
  std::uint64_t newTotal = 0;

  std::int64_t TotalDelta() const {
    return static_cast<std::int64_t>(newTotal) - static_cast<std::int64_t>(oldTotal);
  }
  std::size_t Count(ObjectChangeKind kind) const;
  bool ObjectsChanged() const;
  bool Equal() const;
};

// Compares what two readings (full or summary) of process files hold.
ProcessDiff DiffProcessFiles(const ProcessFileInfo& oldInfo, const ProcessFileInfo& newInfo);

// Reads the contents of every matched object of equal length in both files and
// marks those whose bytes differ. Throws VornelError naming a file that cannot
// be read.
void CompareObjectContents(const std::string& oldPath, const std::string& newPath, const ProcessFileInfo& oldInfo,
                           const ProcessFileInfo& newInfo, ProcessDiff& diff);

// "+32", "-32" or "0".
std::string SignedText(std::int64_t value);

// The one line after a build: "demo.process: 640 bytes (+32: boot +32, vectors
// 0; 1 export added)". previous is the summary of the file that was replaced,
// none when there was no readable one.
std::string ProcessChangeLine(const std::string& fileName, const ProcessFileInfo* previous,
                              const ProcessFileInfo& current);

}  // namespace vornel
