#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/error.h"

namespace vornel {

UniqueFd::~UniqueFd() {
  if (m_fd >= 0) ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

OpenedFile OpenForReadingSized(const std::string& path) {
  // Non-blocking for the open itself, so a FIFO cannot hang it.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) throw OpenFileError(path, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw OpenFileError(path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw OpenFileError(path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw OpenFileError(path, "Not a regular file");
  return OpenedFile{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  // Non-blocking, so a FIFO named as a file cannot hang the command.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RemoveEmptyDir(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool CreateDir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathIsMissing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool CanWriteInto(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

std::optional<std::string> RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string text(real);
  std::free(real);
  return text;
}

namespace {

// Where an open file lies, as the system resolved it; none where that cannot be told.
std::optional<std::string> OpenedPath(int fd) {
  std::string target(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(n));
  return target;
}

}  // namespace

FileCheck CheckFileInside(const std::string& path, const std::string& realFolder) {
  using Kind = FileCheck::Kind;
  FileCheck check;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    check.kind = errno == ENOENT ? Kind::kMissing : Kind::kUnreadable;
    check.error = errno;
    return check;
  }
  check.link = S_ISLNK(st.st_mode);
  // The root holds every path: no need to resolve one to know it is inside
  // (the process file's objects, thousands of them, are checked so); an
  // empty folder says the same.
  const bool anywhere = realFolder.empty() || (realFolder.size() == 1 && realFolder[0] == kPathDelim);
  const std::optional<std::string> real = anywhere && (!check.link || ::stat(path.c_str(), &st) == 0)
                                              ? std::optional<std::string>(path)
                                              : RealPath(path);
  if (!real) {
    check.error = errno;
    if (check.error != ENOENT) {
      check.kind = Kind::kUnreadable;
      return check;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    check.kind = Kind::kDanglingLink;
    check.target = std::move(target);
    return check;
  }
  if (!real->starts_with(realFolder)) {
    check.kind = Kind::kOutside;
    check.target = *real;
    return check;
  }
  UniqueFd fd(::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) {
    check.error = errno;
    // A folder that may not be read is still a folder.
    const bool folder = check.error == EISDIR || (::stat(real->c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    check.kind = folder ? Kind::kFolder : Kind::kUnreadable;
    return check;
  }
  if (::fstat(fd.Get(), &st) != 0) {
    check.error = errno;
    check.kind = Kind::kUnreadable;
  } else if (S_ISDIR(st.st_mode)) {
    check.kind = Kind::kFolder;
  } else if (!S_ISREG(st.st_mode)) {
    check.kind = Kind::kNotRegular;
  } else if (const std::optional<std::string> opened = anywhere ? std::nullopt : OpenedPath(fd.Get());
             opened && !opened->starts_with(realFolder)) {
    // Resolved inside, opened outside: a link changed between the two.
    check.kind = Kind::kOutside;
    check.target = *opened;
  } else {
    check.kind = Kind::kRegular;
    check.size = static_cast<std::uint64_t>(st.st_size);
    check.fd = UniqueFd(fd.Release());
  }
  return check;
}

std::optional<OpenedFile> OpenRegularFile(const std::string& path) {
  // Non-blocking so that a FIFO named by a node cannot hang the caller.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return OpenedFile{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

void AdviseSequentialRead(int fd) { (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

std::ptrdiff_t ReadSome(int fd, void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

bool ReadReplacedFile(const std::string& path, std::string& text, std::string* reason, std::size_t limit) {
  const auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  // Non-blocking, so a FIFO in its place cannot hang the open or the read.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return fail(std::strerror(errno));
  // A device (a link to /dev/zero, say) would give bytes without end.
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > limit)
    return fail("larger than " + std::to_string(limit >> 20) + " MiB");
  text.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    text.append(buffer, static_cast<std::size_t>(n));
    // One that grows while it is read is bounded all the same.
    if (text.size() > limit) return fail("larger than " + std::to_string(limit >> 20) + " MiB");
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  return true;
}

}  // namespace vornel
