#include "toolchain/compile_stamp.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stat_cache.h"
#include "text/error.h"
#include "toolchain/build_state.h"
#include "toolchain/object_list_harvest.h"

namespace vornel {

namespace {

constexpr std::string_view kStampHeader = "vornel compile stamp 1\n";

// Whether stamp vouches for output made by command: the same command, and the
// output still as its run left it. Gives the output's stamp.
bool Vouches(const OutputStamp* stamp, const std::string& outputPath, std::uint64_t command, FileStamp& output) {
  if (!stamp || stamp->command != command) return false;
  output = StampOf(outputPath);
  return output.exists && output == stamp->output;
}

}  // namespace

std::string OldCompileStampPath(const std::string& outputPath) { return outputPath + ".cmd"; }

std::string CompileStampText(const ToolCommand& command) {
  // One word per line cannot tell "a b" from "a" "b" if a word held a line
  // break; a NUL cannot stand in an argument, so it separates them.
  std::string text(kStampHeader);
  std::size_t size = text.size() + command.program.size() + 1;
  for (const std::string& arg : command.args) size += arg.size() + 1;
  text.reserve(size);
  if (!command.launched) (text += command.program) += '\0';
  for (const std::string& arg : command.args) (text += arg) += '\0';
  return text;
}

std::uint64_t CommandHash(const ToolCommand& command) { return StateHash(CompileStampText(command)); }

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

bool CompileIsUpToDate(const std::string& source, const std::string& outputPath, std::uint64_t command,
                       const OutputStamp* stamp, StatCache& files, std::int64_t* builtNs) {
  FileStamp output;
  if (!Vouches(stamp, outputPath, command, output)) return false;
  // A dependency file changed since its inputs were copied was not written by that run.
  if (!stamp->deps.exists || StampOf(DependencyFilePath(outputPath)) != stamp->deps) return false;
  // A dependency file that names nothing was not written by a compile.
  if (stamp->inputs.empty()) return false;
  const auto older = [&files, built = output.modifiedNs](std::string_view input) {
    const FileStamp& changed = files.Of(input).stamp;
    return changed.exists && changed.modifiedNs < built;
  };
  // It names the source itself as a rule: looked at once.
  if (std::find(stamp->inputs.begin(), stamp->inputs.end(), source) == stamp->inputs.end() && !older(source))
    return false;
  if (!std::all_of(stamp->inputs.begin(), stamp->inputs.end(), older)) return false;
  if (builtNs) *builtNs = output.modifiedNs;
  return true;
}

bool AssembleIsUpToDate(const std::string& source, const std::string& logPath, const ToolCommand& command,
                        const OutputStamp* stamp, StatCache& files) {
  FileStamp log;
  if (!Vouches(stamp, logPath, CommandHash(command), log)) return false;
  const FileStamp& sourceStamp = files.Of(source).stamp;
  if (!sourceStamp.exists) return false;
  const std::int64_t changed = sourceStamp.modifiedNs;
  const auto newer = [changed](const std::string& path) {
    const FileStamp result = StampOf(path);
    return result.exists && result.modifiedNs > changed;
  };
  const std::string listPath = ObjectListPath(logPath);
  if (log.modifiedNs <= changed || !newer(listPath)) return false;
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

bool StampRun(BuildState& state, const std::string& outputPath, const ToolCommand& command, bool compile,
              std::string_view baseDir) {
  const FileStamp output = StampOf(outputPath);
  if (!output.exists) return false;
  FileStamp deps;
  std::vector<std::string> inputs;
  if (compile) {
    // Dependency files are written by the compile the stamp follows, so a short read is their end.
    const std::string depsPath = DependencyFilePath(outputPath);
    deps = StampOf(depsPath);
    std::string text;
    if (!deps.exists || !ReadReplacedFile(depsPath, text) || StampOf(depsPath) != deps) return false;
    inputs = ParseDependencyFile(text);
    if (inputs.empty()) return false;
    for (std::string& input : inputs) {
      if (input.front() != kPathDelim) input = ResolvePath(baseDir, input);
    }
  }
  state.Set(outputPath, output, deps, CommandHash(command), inputs);
  return true;
}

}  // namespace vornel
