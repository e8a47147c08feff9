/*
 * Opens the log on Windows, creating it when absent, with a reparse point opened as itself rather
 * than its target. It checks that the handle is a plain disk file, truncates only when not
 * appending, and hands the handle to a C runtime descriptor for the stream.
 */
#include "platform/log_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "platform/atomic_file.h"
#include "platform/windows_support.h"

namespace vornel {

bool LogFile::Open(const std::string& path, bool append) {
  Close();
  m_error.clear();
  // Appending data only, or writing it afresh; a reparse point is not followed.
  const HANDLE handle = ::CreateFileW(win::Widen(path).c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    m_error = std::strerror(win::LastErrno());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION data{};
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &data);
  // A link opened as itself shows the reparse attribute, so it is refused here rather than written
  // through.
  if (!disk || (data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ::CloseHandle(handle);
    m_error = disk && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? std::string("it is a symbolic link")
                                                                                 : std::string(kNotRegularFile);
    return false;
  }
  // The handle is at offset 0 just after the open, so SetEndOfFile there empties the file.
  if (!append && !::SetEndOfFile(handle)) {
    m_error = std::strerror(win::LastErrno());
    ::CloseHandle(handle);
    return false;
  }
  UniqueFd fd(win::AdoptHandle(handle, _O_WRONLY));
  if (fd.Get() < 0) {
    m_error = std::strerror(errno);
    return false;
  }
  m_fd = std::move(fd);
  m_buffer = std::make_unique<FdStreamBuf>(m_fd.Get());
  m_stream = std::make_unique<std::ostream>(m_buffer.get());
  return true;
}

// The stream goes before the buffer it writes into, and the buffer before the descriptor.
void LogFile::Close() {
  if (m_stream) m_stream->flush();
  m_stream.reset();
  m_buffer.reset();
  m_fd = UniqueFd();
}

}  // namespace vornel
