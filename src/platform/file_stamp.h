#pragma once

#include <cstdint>
#include <string>

namespace vornel {

// What a file is at one moment: whether it exists, which file it is and when
// it last changed. Two stamps differ once the file was written or replaced.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; a folder, a missing path or anything else
// reads as not existing.
FileStamp StampOf(const std::string& path);
// StampOf from the same single look, which also tells whether anything that
// is not a folder is there (a FIFO or a device has no stamp but is present).
FileStamp StampOf(const std::string& path, bool& present);

// Now, by the clock the system stamps file changes with (its coarse real
// time), in nanoseconds: a file changed after this was read has a change
// time at least this.
std::int64_t FileClockNow();

}  // namespace vornel
