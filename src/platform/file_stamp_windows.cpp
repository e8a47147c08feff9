#include "platform/file_stamp.h"

#include "platform/windows_support.h"

namespace vornel {

namespace {

std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

// One open, then the volume, the file's index, its size and its times, as
// GetFileInformationByHandle gives them (100 ns steps, kept as nanoseconds).
FileStamp Look(const std::string& path, bool& present) {
  present = false;
  const HANDLE handle = win::OpenExisting(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return {};
  FileStamp stamp;
  BY_HANDLE_FILE_INFORMATION data{};
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    present = true;  // a device or a pipe: there, but no file with a stamp
  } else if (::GetFileInformationByHandle(handle, &data)) {
    present = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (present) {
      FILE_BASIC_INFO basic{};
      // The change time moves with a rename or an attribute change too, as ctime does.
      const std::int64_t changed = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                                       ? basic.ChangeTime.QuadPart
                                       : Ticks(data.ftLastWriteTime);
      stamp = {true,
               data.dwVolumeSerialNumber,
               (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow,
               static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow),
               Ticks(data.ftLastWriteTime) * 100,
               changed * 100};
    }
  }
  ::CloseHandle(handle);
  return stamp;
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  bool present = false;
  return Look(path, present);
}

FileStamp StampOf(const std::string& path, bool& present) { return Look(path, present); }

std::int64_t FileClockNow() {
  // The clock file times are stamped with, in the stamps' nanoseconds.
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return Ticks(now) * 100;
}

}  // namespace vornel
