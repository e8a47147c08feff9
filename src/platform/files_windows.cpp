#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "platform/windows_support.h"

namespace vornel {

using win::HandleOf;
using win::LastErrno;
using win::OpenExisting;
using win::Widen;

namespace {

// What one open handle is.
struct HandleInfo {
  bool ok = false;
  bool disk = false;    // a file on a disk, not a console, pipe or device
  bool folder = false;
  std::uint64_t size = 0;
};

HandleInfo InfoOf(HANDLE handle) {
  HandleInfo info;
  BY_HANDLE_FILE_INFORMATION data{};
  const DWORD type = ::GetFileType(handle);
  info.disk = type == FILE_TYPE_DISK;
  if (!info.disk) {
    info.ok = true;
    return info;
  }
  if (!::GetFileInformationByHandle(handle, &data)) {
    LastErrno();
    return info;
  }
  info.ok = true;
  info.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return info;
}

// A handle closed when it goes out of scope.
struct ScopedHandle {
  HANDLE handle;
  ~ScopedHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  HANDLE Release() {
    const HANDLE taken = handle;
    handle = INVALID_HANDLE_VALUE;
    return taken;
  }
};

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(Widen(path).c_str()); }

constexpr DWORD kPiece = DWORD{1} << 30;

// A read or write the handle was not opened for is refused as access denied;
// POSIX names that a bad descriptor, and so does the rest of the program.
int IoErrno(DWORD error) { return win::SetErrnoFrom(error == ERROR_ACCESS_DENIED ? ERROR_INVALID_HANDLE : error); }

}  // namespace

UniqueFd::~UniqueFd() {
  if (m_fd >= 0) ::_close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

OpenedFile OpenForReadingSized(const std::string& path) {
  ScopedHandle file{OpenExisting(path, GENERIC_READ)};
  if (file.handle == INVALID_HANDLE_VALUE) throw OpenFileError(path, std::strerror(LastErrno()));
  const HandleInfo info = InfoOf(file.handle);
  if (!info.ok) throw OpenFileError(path, std::strerror(errno));
  if (info.folder) throw OpenFileError(path, std::strerror(EISDIR));
  if (!info.disk) throw OpenFileError(path, "Not a regular file");
  UniqueFd fd(win::AdoptHandle(file.Release(), _O_RDONLY));
  if (fd.Get() < 0) throw OpenFileError(path, std::strerror(errno));
  return OpenedFile{std::move(fd), info.size};
}

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  const ScopedHandle file{OpenExisting(path, GENERIC_READ)};
  if (file.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const HandleInfo info = InfoOf(file.handle);
  if (!info.ok || info.folder) return std::nullopt;
  return info.size;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Widen(path).c_str()) || (LastErrno(), false); }

bool RemoveEmptyDir(const std::string& path) {
  return ::RemoveDirectoryW(Widen(path).c_str()) || (LastErrno(), false);
}

bool CreateDir(const std::string& path) { return ::CreateDirectoryW(Widen(path).c_str(), nullptr) || (LastErrno(), false); }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathIsMissing(const std::string& path) {
  if (AttributesOf(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  win::SetErrnoFrom(error);
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool CanWriteInto(const std::string& folder) {
  // A folder's read-only mark does not keep files out of it on Windows; the
  // write itself names a refusal by its access list.
  if (IsDirectory(folder)) return true;
  if (!PathIsMissing(folder)) errno = ENOTDIR;
  return false;
}

std::optional<std::string> RealPath(const std::string& path) {
  const ScopedHandle file{OpenExisting(path, 0)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    LastErrno();
    return std::nullopt;
  }
  std::string real = win::FinalPathOf(file.handle);
  if (real.empty()) {
    LastErrno();
    return std::nullopt;
  }
  return real;
}

FileCheck CheckFileInside(const std::string& path, const std::string& realFolder) {
  using Kind = FileCheck::Kind;
  FileCheck check;
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    check.error = win::SetErrnoFrom(error);
    check.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Kind::kMissing : Kind::kUnreadable;
    return check;
  }
  // A reparse point (a symbolic link or a junction) is a link, as on Linux.
  check.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // The file is opened with its links followed, and the opened file's own
  // place is checked, so a link swapped in between cannot bring in another.
  ScopedHandle file{OpenExisting(path, GENERIC_READ)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    check.error = LastErrno();
    if (check.link && check.error == ENOENT) {
      check.kind = Kind::kDanglingLink;
    } else {
      check.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::kFolder : Kind::kUnreadable;
    }
    return check;
  }
  // An empty folder takes any place: no need to ask where the file lies.
  const std::string real = realFolder.empty() ? path : win::FinalPathOf(file.handle);
  // (The final path and the resolved folder come from the same call, so their case agrees.)
  if (real.empty() || real.size() < realFolder.size() || real.compare(0, realFolder.size(), realFolder) != 0) {
    check.kind = Kind::kOutside;
    check.target = real;
    return check;
  }
  const HandleInfo info = InfoOf(file.handle);
  if (!info.ok) {
    check.error = errno;
    check.kind = Kind::kUnreadable;
  } else if (info.folder) {
    check.kind = Kind::kFolder;
  } else if (!info.disk) {
    check.kind = Kind::kNotRegular;
  } else {
    check.kind = Kind::kRegular;
    check.size = info.size;
    check.fd = UniqueFd(win::AdoptHandle(file.Release(), _O_RDONLY));
  }
  return check;
}

std::optional<OpenedFile> OpenRegularFile(const std::string& path) {
  ScopedHandle file{OpenExisting(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN)};
  if (file.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const HandleInfo info = InfoOf(file.handle);
  if (!info.ok || info.folder || !info.disk) return std::nullopt;
  UniqueFd fd(win::AdoptHandle(file.Release(), _O_RDONLY));
  if (fd.Get() < 0) return std::nullopt;
  return OpenedFile{std::move(fd), info.size};
}

// (Files are opened for a sequential scan where that is known at the open.)
void AdviseSequentialRead(int) {}

std::ptrdiff_t ReadSome(int fd, void* data, std::size_t size) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  DWORD n = 0;
  if (!::ReadFile(handle, data, static_cast<DWORD>(std::min<std::size_t>(size, kPiece)), &n, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writer of a pipe has gone: the end of its data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    IoErrno(error);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // A read at an offset moves the position of a handle opened for plain
  // reading; it is put back, as pread leaves it.
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return (LastErrno(), -1);
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  std::ptrdiff_t result = 0;
  while (done < size) {
    OVERLAPPED at{};
    const std::uint64_t where = offset + done;
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD n = 0;
    if (!::ReadFile(handle, bytes + done, static_cast<DWORD>(std::min<std::size_t>(size - done, kPiece)), &n, &at)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      IoErrno(error);
      result = -1;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  const int savedErrno = errno;
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  errno = savedErrno;
  return result < 0 ? -1 : static_cast<std::ptrdiff_t>(done);
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD n = 0;
    if (!::WriteFile(handle, bytes, static_cast<DWORD>(std::min<std::size_t>(size, kPiece)), &n, nullptr))
      return IoErrno(::GetLastError());
    bytes += n;
    size -= n;
  }
  return 0;
}

bool ReadReplacedFile(const std::string& path, std::string& text, std::string* reason, std::size_t limit) {
  const auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  ScopedHandle file{OpenExisting(path, GENERIC_READ)};
  if (file.handle == INVALID_HANDLE_VALUE) return fail(std::strerror(LastErrno()));
  const HandleInfo info = InfoOf(file.handle);
  if (!info.ok) return fail(std::strerror(errno));
  if (info.folder) return fail(std::strerror(EISDIR));
  // A device (NUL, CON) would give bytes without end or none.
  if (!info.disk) return fail("not a regular file");
  const std::string tooLarge = "larger than " + std::to_string(limit >> 20) + " MiB";
  if (info.size > limit) return fail(tooLarge);
  text.clear();
  char buffer[16384];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.handle, buffer, sizeof buffer, &n, nullptr)) return fail(std::strerror(LastErrno()));
    text.append(buffer, n);
    // One that grows while it is read is bounded all the same.
    if (text.size() > limit) return fail(tooLarge);
    if (n < sizeof buffer) break;
  }
  return true;
}

}  // namespace vornel
