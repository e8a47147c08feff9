#include "platform/build_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "platform/windows_support.h"

namespace vornel {

namespace {

// The locked byte lies far past the pid, since a lock on Windows also keeps
// others from reading the bytes it covers.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

}  // namespace

BuildLock::~BuildLock() {
  if (m_fd >= 0) ::_close(m_fd);
}

BuildLock::BuildLock(BuildLock&& other) noexcept
    : m_fd(other.m_fd), m_holderPid(other.m_holderPid), m_error(std::move(other.m_error)) {
  other.m_fd = -1;
}

BuildLock& BuildLock::operator=(BuildLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = other.m_fd;
    m_holderPid = other.m_holderPid;
    m_error = std::move(other.m_error);
    other.m_fd = -1;
  }
  return *this;
}

BuildLock BuildLock::Acquire(const std::string& lockPath, bool wait) {
  BuildLock lock;
  // A reparse point in the lock file's place is not followed.
  const HANDLE handle = ::CreateFileW(win::Widen(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lock.m_error = std::strerror(win::LastErrno());
    return lock;
  }
  BY_HANDLE_FILE_INFORMATION data{};
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &data);
  if (!disk || (data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ::CloseHandle(handle);
    lock.m_error = disk && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? "it is a symbolic link"
                                                                                       : "not a regular file";
    return lock;
  }
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!::LockFileEx(handle, flags, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      // The holder writes its pid just after taking the lock: a moment's
      // wait gives its pid rather than none.
      for (int tries = 0; lock.m_holderPid <= 0 && tries < 50; ++tries) {
        char text[32] = {};
        DWORD n = 0;
        OVERLAPPED start{};
        lock.m_holderPid = ::ReadFile(handle, text, sizeof text - 1, &n, &start) && n > 0 ? std::strtol(text, nullptr, 10) : 0;
        if (lock.m_holderPid <= 0) ::Sleep(2);
      }
    } else {
      lock.m_error = std::strerror(win::SetErrnoFrom(error));
    }
    ::CloseHandle(handle);
    return lock;
  }
  // The pid is only for the message another build gives; a failure to write
  // it leaves the lock itself intact.
  const std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
  DWORD written = 0;
  OVERLAPPED start{};
  if (::WriteFile(handle, pid.data(), static_cast<DWORD>(pid.size()), &written, &start)) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(pid.size());
    if (::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) (void)::SetEndOfFile(handle);
  }
  lock.m_fd = win::AdoptHandle(handle, _O_RDWR);
  if (lock.m_fd < 0) lock.m_error = std::strerror(errno);
  return lock;
}

}  // namespace vornel
