/*
 * Opens the log on POSIX without following a link and without waiting on a FIFO. It checks that
 * the opened descriptor is a regular file, and only then truncates it.
 */
#include "platform/log_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace vornel {

bool LogFile::Open(const std::string& path, bool append) {
  Close();
  m_error.clear();
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (append ? O_APPEND : 0),
                     0644));
  if (fd.Get() < 0) {
    // A FIFO without a reader answers ENXIO to a write that may not wait.
    m_error = errno == ELOOP   ? std::string("it is a symbolic link")
              : errno == ENXIO ? std::string(kNotRegularFile)
                               : std::string(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    m_error = std::string(kNotRegularFile);
    return false;
  }
  // Truncation waits for the fstat check, because O_TRUNC at open would empty whatever the path
  // named.
  if (!append && ::ftruncate(fd.Get(), 0) != 0) {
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
