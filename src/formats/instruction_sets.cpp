#include "formats/instruction_sets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "project/workspace.h"
#include "text/error.h"
#include "text/tokens.h"

namespace vornel {

namespace {

class FileHandle {
 public:
  explicit FileHandle(int fd) : m_fd(fd) {}
  ~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
  throw VornelError(FormatMessage("Cannot open file \"%s\". %s", {path, std::strerror(error)}));
}

// The name when line is an ISET line.
std::optional<std::string> IsetName(std::string line) {
  line = UpperCase(std::move(line));
  SkipBlanks(line);
  std::string token;
  GetToken(line, token);
  if (token != "ISET") return std::nullopt;
  GetToken(line, token);
  return token;
}

}  // namespace

std::optional<std::string> ReadInstructionSetName(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) ThrowOpenError(path, errno);
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) ThrowOpenError(path, errno);
  if (S_ISDIR(st.st_mode)) ThrowOpenError(path, EISDIR);

  constexpr std::string_view kStops("\r\n\0", 3);
  // CR and LF each end a line: the empty line between the two of a CR LF can
  // never be an ISET line, so it needs no care, even across two reads.
  std::string line;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowOpenError(path, errno);
    }
    if (n == 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    while (!chunk.empty()) {
      const auto stop = chunk.find_first_of(kStops);
      line.append(chunk.substr(0, stop));
      if (stop == std::string_view::npos) break;
      const char c = chunk[stop];
      // A NUL ends the text; the line it cuts short is the last one.
      if (c == '\0') return IsetName(std::move(line));
      if (auto name = IsetName(std::move(line))) return name;
      line.clear();
      chunk.remove_prefix(stop + 1);
    }
  }
  return IsetName(std::move(line));
}

void ScanInstructionSets(Workspace& workspace) {
  std::vector<std::string>& names = workspace.CodeConfigList();
  names.clear();
  for (const std::string& path : workspace.ISetList()) {
    if (auto name = ReadInstructionSetName(path)) names.push_back(std::move(*name));
  }
}

}  // namespace vornel
