/*
 * Writes a replacement for a target into a hidden temporary file beside it, then renames that file
 * over the target on Commit, so the target holds either the old text or the whole new one. Open
 * creates the file and sets its mode, Write and CopyFrom append to it while counting bytes against
 * a test limit, and Commit syncs, closes and renames. Every failure goes through Fail, which
 * records the system's reason and drops the temporary file, as the destructor does.
 */
#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace vornel {

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) {
  m_error = std::strerror(error);
  Discard();
  return false;
}

bool AtomicFile::Open() {
  Discard();
  m_written = 0;
  // A hidden name beside the target, so the rename stays within one file system.
  std::string pattern = ExtractFilePath(m_target) + "." + ExtractFileName(m_target) + ".XXXXXX";
  // mkstemp fills in the Xs in place, so the pattern becomes the real name only once creation
  // succeeded.
  m_fd = ::mkstemp(pattern.data());
  if (m_fd < 0) return Fail(errno);
  m_tempPath = pattern;
  ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  // Keep the mode of the file being replaced; a new file gets the usual one.
  struct stat st {};
  mode_t mode;
  if (::stat(m_target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(m_fd, mode) != 0) return Fail(errno);
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    std::size_t chunk = size;
    // With a limit of 10, 8 written and 5 asked: 2 bytes go out, then the next pass finds no room
    // and fails with ENOSPC.
    if (m_written + chunk > m_failAfter) {
      chunk = static_cast<std::size_t>(m_failAfter - m_written);
      if (chunk == 0) return Fail(ENOSPC);
    }
    const ssize_t n = ::write(m_fd, bytes, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    m_written += static_cast<std::uint64_t>(n);
  }
  return true;
}

CopyResult AtomicFile::CopyFrom(int inFd, std::uint64_t count) {
  CopyResult result;
  if (m_fd < 0) {
    result.error = EBADF;
    return result;
  }
  const std::uint64_t room = m_failAfter - std::min(m_written, m_failAfter);
  result = CopyFileBytes(inFd, m_fd, std::min(count, room));
  m_written += result.copied;
  // Hitting the test limit before count is reported as a full disk; a read failure keeps the
  // temporary file for the caller.
  if (result.error == 0 && result.copied == room && room < count) result.error = ENOSPC;
  if (result.error != 0 && !result.inputFailed) Fail(result.error);
  return result;
}

bool AtomicFile::Commit() {
  if (m_fd < 0) return false;
  if (::fsync(m_fd) != 0) return Fail(errno);
  const int fd = m_fd;
  // Cleared before closing so Discard never closes it twice; a failed close still unlinks the
  // temporary file through Fail.
  m_fd = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (m_stopBeforeRename) {
    m_tempPath.clear();  // left behind, as a crash would leave it
    m_error = "stopped before the rename";
    return false;
  }
  if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) return Fail(errno);
  m_tempPath.clear();
  return true;
}

void AtomicFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file(path);
  const bool ok = file.Open() && file.Write(bytes) && file.Commit();
  if (!ok && error) *error = file.Error();
  return ok;
}

}  // namespace vornel
