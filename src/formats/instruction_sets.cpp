#include "formats/instruction_sets.h"

#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "project/workspace.h"
#include "text/error.h"
#include "text/lines.h"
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

  // A line cut by the end of a piece goes on in the next. A CR LF split
  // between two pieces gives an empty line, which is never an ISET line.
  std::string line;
  std::optional<std::string> name;
  char buffer[16384];
  const int error = ReadPieces(file.Get(), buffer, [&](std::string_view piece) {
    // A NUL ends the text; the line it cuts short is the last one.
    const auto nul = piece.find('\0');
    const bool textEnds = nul != std::string_view::npos;
    ForEachLine(piece.substr(0, nul), [&](std::string_view text, std::string_view end) {
      if (name) return;
      line.append(text);
      if (end.empty()) return;
      name = IsetName(std::move(line));
      line.clear();
    });
    return !name && !textEnds;
  });
  if (error != 0) throw OpenFileError(path, std::strerror(error));
  return name ? name : IsetName(std::move(line));
}

void ScanInstructionSets(Workspace& workspace) {
  std::vector<std::string> names;
  try {
    for (const std::string& path : workspace.ISetList()) {
      if (auto name = ReadInstructionSetName(workspace.SettingsFilePath(path))) names.push_back(std::move(*name));
    }
  } catch (...) {
    workspace.ReplaceConfigList(std::move(names));
    throw;
  }
  workspace.ReplaceConfigList(std::move(names));
}

}  // namespace vornel
