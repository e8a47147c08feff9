#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/error.h"

namespace vornel {


CannotOpenFile::CannotOpenFile(const std::string& path, std::string_view reason)
    : VornelError(FormatMessage("Cannot open file \"%s\". %s", {path, reason})), m_reason(reason) {}

CannotOpenFile OpenFileError(const std::string& path, std::string_view reason) { return CannotOpenFile(path, reason); }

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

UniqueFd OpenForReading(const std::string& path) {
  // Non-blocking for the open itself, so a FIFO cannot hang it.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) throw OpenFileError(path, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw OpenFileError(path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw OpenFileError(path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw OpenFileError(path, "Not a regular file");
  return fd;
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

bool CreateDir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::vector<std::string> SplitLines(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2u : 1u;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string ReadFileText(const std::string& path) {
  const UniqueFd fd = OpenForReading(path);
  std::string text;
  // Taken whole at once: growing by doubling would need up to three times the size.
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OpenFileError(path, std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

bool ReadReplacedFile(const std::string& path, std::string& text) {
  // Non-blocking, so a FIFO in its place cannot hang the open or the read.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return false;
  text.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A folder (EISDIR), a FIFO (EAGAIN) or a read error.
    if (n < 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  // (A FIFO without a writer reads as an empty file.)
  return true;
}

std::vector<std::string> ReadTextLines(const std::string& path) { return SplitLines(ReadFileText(path)); }

}  // namespace vornel
