#include "toolchain/compile_stamp.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/file_stamp.h"
#include "platform/files.h"
#include "text/error.h"
#include "platform/paths.h"
#include "toolchain/object_list_harvest.h"

namespace vornel {

namespace {

constexpr std::string_view kStampHeader = "vornel compile stamp 1\n";

// Modification time in nanoseconds; -1 when the file cannot be looked at.
std::int64_t ModifiedNs(const std::string& path) {
  const FileStamp stamp = StampOf(path);
  return stamp.exists ? stamp.modifiedNs : -1;
}

// Stamps are renamed into place and dependency files written by a compile
// the stamp follows, so a short read is their end.
bool ReadWhole(const std::string& path, std::string& text) { return ReadReplacedFile(path, text); }

// After the command's words a compile's stamp may hold what its dependency
// file said when the stamp was written, and which state of that file it was
// (inode, size, modification time), so that a later build reads the
// dependency file only when it changed since.
constexpr std::string_view kDepsMark = "\x01" "deps ";

std::string DepsState(const FileStamp& stamp) {
  return std::to_string(stamp.inode) + ' ' + std::to_string(stamp.size) + ' ' + std::to_string(stamp.modifiedNs);
}

// The inputs the stamp's copy holds, if the dependency file is still the one copied.
std::optional<std::vector<std::string>> CopiedInputs(std::string_view copy, const std::string& depsPath) {
  if (!copy.starts_with(kDepsMark)) return std::nullopt;
  copy.remove_prefix(kDepsMark.size());
  const std::size_t end = copy.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  const FileStamp deps = StampOf(depsPath);
  if (!deps.exists || copy.substr(0, end) != DepsState(deps)) return std::nullopt;
  copy.remove_prefix(end + 1);
  std::vector<std::string> inputs;
  while (!copy.empty()) {
    const std::size_t next = copy.find('\0');
    if (next == std::string_view::npos) return std::nullopt;
    inputs.emplace_back(copy.substr(0, next));
    copy.remove_prefix(next + 1);
  }
  return inputs;
}

// Whether stamp starts with CompileStampText(command), without building that
// text; what follows it is left in stamp.
bool StampHolds(std::string_view& stamp, const ToolCommand& command) {
  const auto take = [&stamp](std::string_view word) {
    if (stamp.size() <= word.size() || stamp.compare(0, word.size(), word) != 0 || stamp[word.size()] != '\0')
      return false;
    stamp.remove_prefix(word.size() + 1);
    return true;
  };
  if (!stamp.starts_with(kStampHeader)) return false;
  stamp.remove_prefix(kStampHeader.size());
  if (!command.launched && !take(command.program)) return false;
  for (const std::string& arg : command.args) {
    if (!take(arg)) return false;
  }
  return true;
}

}  // namespace

std::string CompileStampPath(const std::string& outputPath) { return outputPath + ".cmd"; }

std::string CompileStampText(const ToolCommand& command) {
  // One word per line cannot tell "a b" from "a" "b" if a word held a line
  // break; a NUL cannot stand in an argument, so it separates them.
  std::string text(kStampHeader);
  if (!command.launched) text += command.program + '\0';
  for (const std::string& arg : command.args) text += arg + '\0';
  return text;
}

std::vector<std::string> ParseDependencyFile(std::string_view text) {
  std::vector<std::string> files;
  std::string word;
  bool inTargets = true;
  auto endWord = [&] {
    if (!word.empty() && !inTargets) files.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\\' && (next == '\n' || (next == '\r' && i + 2 < text.size() && text[i + 2] == '\n'))) {
      endWord();  // a continued line
      i += next == '\r' ? 2 : 1;
    } else if (c == '\\' && (next == ' ' || next == '#' || next == '\\')) {
      word += next;
      ++i;
    } else if (c == '$' && next == '$') {
      word += '$';
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      endWord();
    } else if (c == '\n') {
      endWord();
      inTargets = true;  // a new rule
    } else if (c == ':' && inTargets && (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\0')) {
      word.clear();
      inTargets = false;
    } else {
      word += c;
    }
  }
  endWord();
  return files;
}

bool CompileIsUpToDate(const std::string& source, const std::string& outputPath, const ToolCommand& command,
                       std::int64_t* builtNs) {
  const std::int64_t built = ModifiedNs(outputPath);
  if (built < 0) return false;
  std::string stamp;
  if (!ReadWhole(CompileStampPath(outputPath), stamp)) return false;
  std::string_view rest = stamp;
  if (!StampHolds(rest, command) || !(rest.empty() || rest.starts_with(kDepsMark))) return false;
  const std::string depsPath = DependencyFilePath(outputPath);
  std::optional<std::vector<std::string>> copied = CopiedInputs(rest, depsPath);
  std::vector<std::string> inputs;
  if (copied) {
    inputs = std::move(*copied);
  } else {
    std::string deps;
    if (!ReadWhole(depsPath, deps)) return false;
    inputs = ParseDependencyFile(deps);
  }
  // A dependency file that names nothing was not written by a compile.
  if (inputs.empty()) return false;
  // It names the source itself as a rule: looked at once.
  if (std::find(inputs.begin(), inputs.end(), source) == inputs.end()) inputs.push_back(source);
  for (const std::string& input : inputs) {
    const std::int64_t changed = ModifiedNs(input);
    if (changed < 0 || changed >= built) return false;
  }
  if (builtNs) *builtNs = built;
  return true;
}

bool AssembleIsUpToDate(const std::string& source, const std::string& logPath, const ToolCommand& command) {
  const std::int64_t changed = ModifiedNs(source);
  if (changed < 0) return false;
  const auto newer = [changed](const std::string& path) { return ModifiedNs(path) > changed; };
  const std::string listPath = ObjectListPath(logPath);
  if (!newer(logPath) || !newer(listPath)) return false;
  std::string stamp;
  if (!ReadWhole(CompileStampPath(logPath), stamp)) return false;
  std::string_view rest = stamp;
  if (!StampHolds(rest, command) || !(rest.empty() || rest.starts_with(kDepsMark))) return false;
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(listPath);
  } catch (const VornelError&) {
    return false;
  }
  const std::vector<ObjectListItem> items = ObjectListItems(lines);
  if (items.empty()) return false;
  const std::string folder = ExtractFilePath(listPath);
  for (const ObjectListItem& item : items) {
    if (!newer(folder + item.name + ".BIN")) return false;
  }
  return true;
}

bool WriteCompileStamp(const std::string& outputPath, const ToolCommand& command, std::string* error) {
  // A stamp only saves work: one lost in a crash compiles again, so it is not
  // synced to the disk, which would cost more than many compiles.
  std::string text = CompileStampText(command);
  // A compile's dependency file, copied so the next build need not read it.
  const std::string depsPath = DependencyFilePath(outputPath);
  const FileStamp before = StampOf(depsPath);
  std::string deps;
  if (before.exists && ReadWhole(depsPath, deps) && StampOf(depsPath) == before) {
    text += std::string(kDepsMark) + DepsState(before) + '\0';
    for (const std::string& input : ParseDependencyFile(deps)) text += input + '\0';
  }
  AtomicFile file(CompileStampPath(outputPath));
  file.SkipSync();
  if (file.Open() && file.Write(text) && file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

void RemoveCompileStamp(const std::string& outputPath) {
  (void)std::remove(CompileStampPath(outputPath).c_str());
}

}  // namespace vornel
