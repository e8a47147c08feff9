#include "formats/instruction_sets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "project/workspace.h"
#include "text/error.h"
#include "text/tokens.h"

namespace vornel {

namespace {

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
  const UniqueFd file = OpenForReading(path);

  constexpr std::string_view kStops("\r\n\0", 3);
  // CR and LF each end a line: the empty line between the two of a CR LF can
  // never be an ISET line, so it needs no care, even across two reads.
  std::string line;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OpenFileError(path, std::strerror(errno));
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
    if (auto name = ReadInstructionSetName(workspace.SettingsFilePath(path))) names.push_back(std::move(*name));
  }
}

}  // namespace vornel
