#include "toolchain/compile_stamp.h"

#include <cstdio>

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

bool ReadWhole(const std::string& path, std::string& text) {
  try {
    text = ReadFileText(path);
    return true;
  } catch (const VornelError&) {
    return false;
  }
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

bool CompileIsUpToDate(const std::string& source, const std::string& outputPath, const ToolCommand& command) {
  const std::int64_t built = ModifiedNs(outputPath);
  if (built < 0) return false;
  std::string stamp;
  if (!ReadWhole(CompileStampPath(outputPath), stamp) || stamp != CompileStampText(command)) return false;
  std::string deps;
  if (!ReadWhole(DependencyFilePath(outputPath), deps)) return false;
  std::vector<std::string> inputs = ParseDependencyFile(deps);
  // A dependency file that names nothing was not written by a compile.
  if (inputs.empty()) return false;
  inputs.push_back(source);
  for (const std::string& input : inputs) {
    const std::int64_t changed = ModifiedNs(input);
    if (changed < 0 || changed >= built) return false;
  }
  return true;
}

bool AssembleIsUpToDate(const std::string& source, const std::string& logPath, const ToolCommand& command) {
  const std::int64_t changed = ModifiedNs(source);
  if (changed < 0) return false;
  const auto newer = [changed](const std::string& path) { return ModifiedNs(path) > changed; };
  const std::string listPath = ObjectListPath(logPath);
  if (!newer(logPath) || !newer(listPath)) return false;
  std::string stamp;
  if (!ReadWhole(CompileStampPath(logPath), stamp) || stamp != CompileStampText(command)) return false;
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
  AtomicFile file(CompileStampPath(outputPath));
  file.SkipSync();
  if (file.Open() && file.Write(CompileStampText(command)) && file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

void RemoveCompileStamp(const std::string& outputPath) {
  (void)std::remove(CompileStampPath(outputPath).c_str());
}

}  // namespace vornel
