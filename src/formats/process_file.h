#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/object_file.h"
#include "formats/process_file_layout.h"

namespace vornel {

class AtomicFile;
class Workspace;
struct ProcessFileInfo;

// Sizes of the fixed parts of a process file.
inline constexpr std::size_t kProcessHeaderSize = process_layout::kHeaderSize;
inline constexpr std::size_t kExportRecordSize = process_layout::kExportRecordSize;
inline constexpr std::size_t kImportRecordSize = process_layout::kImportRecordSize;
// The header, tables, descriptors and padding are gathered in a buffer of this
// size; object contents are copied file to file and never held whole.
inline constexpr std::size_t kProcessCopyBufferSize = std::size_t{1} << 20;
// Objects from this size on are copied file to file in the kernel; smaller ones
// are read into the buffer, which takes fewer calls per object.
inline constexpr std::uint64_t kProcessKernelCopyMin = std::uint64_t{64} << 10;
// The entry counts are 16-bit header fields.
inline constexpr std::size_t kMaxProcessEntries = 65535;
// Object sizes are signed 32-bit numbers in the format.
inline constexpr std::uint64_t kMaxObjectFileSize = 0x7FFFFFFF;

// What "Create process file" did: either the whole file was written, or
// nothing was and reason says why.
struct ProcessFileResult {
  bool written = false;
  std::string path;
  std::uint64_t size = 0;
  std::string reason;
  // Object files left out because they could not be opened, in tree order.
  std::vector<std::string> skipped;
  // For each of them, why it may never be taken (a harvested object outside
  // its list's folder, not a regular file); empty when it could not be opened.
  std::vector<std::string> skippedReasons;
  // Objects left out because their source is excluded from the build, in tree order.
  std::vector<std::string> excludedObjects;
  // The summary of the file this write replaced; null when there was none or
  // it could not be read.
  std::shared_ptr<const ProcessFileInfo> previous;
  // Set when a file was replaced that could not be read as a process file.
  bool previousUnreadable = false;
  // What changed since that file, in one line (ProcessChangeLine); empty when
  // nothing was written.
  std::string changeLine;
  // Where the format fills a gap the project left: an export without an
  // object (written with object 0), no entry point selected. They do not
  // stop the file.
  std::vector<std::string> warnings;
  // "Unable to write to %s: REASON" when the file itself could not be
  // written (refused as not a regular file, a full disk); empty otherwise.
  std::string writeError;
};

// What to do when an object file cannot be opened at the moment of writing.
enum class MissingObjects {
  kLeaveOut,  // write the file without it, listed in skipped (the window's way)
  kRefuse,    // write nothing and keep the old file; skipped lists them all
};

// ProjectDir, the process name and ".process".
std::string ProcessFilePath(const Workspace& workspace);

// Writes the process file of the workspace's project beside its other files,
// replacing an earlier one only once the new one is complete. On success the
// length word of every written object's descriptor holds its new length, and
// the result says what changed since the file it replaced.
// An object that harvested names is taken only from inside its list's
// folder (OpenObjectFile); any other only when it is a regular file.
// An object in excluded is not written (listed in excludedObjects).
ProcessFileResult CreateProcessFile(Workspace& workspace, MissingObjects missing = MissingObjects::kLeaveOut,
                                    const HarvestedObjects* harvested = nullptr,
                                    const ExcludedObjects* excluded = nullptr);

// The same into a file the caller prepared (its target should be
// ProcessFilePath); lets tests make the writes fail.
ProcessFileResult WriteProcessFile(Workspace& workspace, AtomicFile& file,
                                   MissingObjects missing = MissingObjects::kLeaveOut,
                                   const HarvestedObjects* harvested = nullptr,
                                   const ExcludedObjects* excluded = nullptr);

// The one line of what a written result changed, read back from its file.
std::string ProcessRewriteLine(const ProcessFileResult& result);
// The warnings a project would give when written, in the order of the file.
std::vector<std::string> ProcessFileWarnings(const Workspace& workspace);

// The status bar text for a result.
std::string ProcessFileStatusText(const ProcessFileResult& result);

}  // namespace vornel
