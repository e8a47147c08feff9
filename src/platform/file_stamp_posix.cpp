/*
 * Turns stat results into FileStamps: both StampOf overloads stat the path, following links, and
 * StampOfStat keeps only regular files. FileClockNow reads the coarse real-time clock in the same
 * nanoseconds.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace vornel {

namespace {

// Seconds scaled by 10^9 plus nanoseconds: 2 s and 5 ns give 2000000005.
std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileStamp StampOfStat(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? StampOfStat(st) : FileStamp{};
}

FileStamp StampOf(const std::string& path, bool& present) {
  struct stat st {};
  // A FIFO is present yet stamped empty.
  present = ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  return present ? StampOfStat(st) : FileStamp{};
}

std::int64_t FileClockNow() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Nanoseconds(now);
}

}  // namespace vornel
