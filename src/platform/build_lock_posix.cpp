#include "platform/build_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

namespace {

// The pid that holds a flock on the file fd is open on, as the system lists
// it; 0 when it cannot be told. Exact where the file's text may lag: a build
// that has just taken the lock may not have written its pid yet.
long FlockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  long holder = 0;
  char line[256];
  // "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"; lines of waiters start "1: ->".
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    if (!std::strstr(line, " FLOCK ") || std::strstr(line, "->")) continue;
    const char* at = std::strstr(line, id);
    if (!at) continue;
    const char* p = at;
    while (p > line && p[-1] == ' ') --p;
    while (p > line && p[-1] >= '0' && p[-1] <= '9') --p;
    holder = std::strtol(p, nullptr, 10);
  }
  std::fclose(locks);
  return holder;
}

long PidInFile(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

BuildLock BuildLock::Acquire(const std::string& lockPath, bool wait) {
  BuildLock lock;
  // Not through a link, and never a FIFO or device: the lock is a regular
  // file of the project folder, and only such a file is truncated.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    lock.m_error = errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno);
    return lock;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    lock.m_error = "not a regular file";
    ::close(fd);
    return lock;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      lock.m_holderPid = FlockHolder(fd);
      // Without the system's list, the file: the holder writes it just after
      // taking the lock, so a moment's wait gives its pid rather than none.
      for (int tries = 0; lock.m_holderPid <= 0 && tries < 50; ++tries) {
        lock.m_holderPid = PidInFile(fd);
        if (lock.m_holderPid <= 0) ::usleep(2000);
      }
    } else {
      lock.m_error = std::strerror(error);
    }
    ::close(fd);
    return lock;
  }
  // The pid is for people and for systems without the list; a failure to
  // write it leaves the lock itself intact.
  const std::string pid = std::to_string(::getpid()) + "\n";
  const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  if (written == static_cast<ssize_t>(pid.size())) (void)::ftruncate(fd, static_cast<off_t>(pid.size()));
  lock.m_fd = fd;
  return lock;
}

}  // namespace vornel
