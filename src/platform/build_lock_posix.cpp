#include "platform/build_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace vornel {

BuildLock::~BuildLock() {
  if (m_fd >= 0) ::close(m_fd);
}

BuildLock::BuildLock(BuildLock&& other) noexcept
    : m_fd(other.m_fd), m_holderPid(other.m_holderPid), m_error(std::move(other.m_error)) {
  other.m_fd = -1;
}

BuildLock& BuildLock::operator=(BuildLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.m_fd;
    m_holderPid = other.m_holderPid;
    m_error = std::move(other.m_error);
    other.m_fd = -1;
  }
  return *this;
}

BuildLock BuildLock::Acquire(const std::string& lockPath, bool wait) {
  BuildLock lock;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    lock.m_error = std::strerror(errno);
    return lock;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      char text[32] = {};
      const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      lock.m_holderPid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    } else {
      lock.m_error = std::strerror(error);
    }
    ::close(fd);
    return lock;
  }
  // The pid is only for the message another build gives; a failure to write
  // it leaves the lock itself intact.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;
  }
  lock.m_fd = fd;
  return lock;
}

}  // namespace vornel
