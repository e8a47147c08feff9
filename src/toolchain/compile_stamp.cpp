/*
 * Decides whether a compile, conversion or assembly must run again, and records what a finished
 * run left. Each reason check tests the output first (missing, no record, command hash, output
 * stamp), then, for a compile, the dependency file, then each recorded input against the stat
 * cache; an empty reason means up to date. StampRunStart is called before a run, to stamp the
 * source and the inputs the previous stamp named. StampRun is called after it: it reads the
 * dependency file and passes those starting stamps, with the output and command hash, to
 * BuildState::Set.
 */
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

// A stamp that vouches for a file as it was when a run started: one not
// older than the start may change again unseen within the clock's tick.
FileStamp Settled(const FileStamp& stamp, std::int64_t startedNs) {
  // Both times must be strictly before the start: started at 1000 and modified at 1000 gives an
  // empty stamp, which never equals a file, so the next build reruns.
  return stamp.exists && stamp.modifiedNs < startedNs && stamp.changedNs < startedNs ? stamp : FileStamp{};
}

std::string Shown(std::string_view path, std::string_view projectDir) {
  // Only a folder ending in the delimiter is stripped, and only from a longer path: "/p/" and
  // "/p/a.c" give "a.c", while "/p" leaves the path whole.
  if (!projectDir.empty() && path.size() > projectDir.size() && path.starts_with(projectDir) &&
      projectDir.back() == kPathDelim)
    return std::string(path.substr(projectDir.size()));
  return std::string(path);
}

// How a file differs from its recorded stamp, in a few words.
std::string Difference(const FileStamp& was, const FileStamp& now) {
  // Tested in this order, so a size change is reported even when the file was also replaced; when
  // only the change time moved, the last line answers.
  if (!was.exists) return " (changed during its run)";
  if (was.size != now.size) return " (size " + std::to_string(was.size) + " -> " + std::to_string(now.size) + ")";
  if (was.device != now.device || was.inode != now.inode) return " (replaced by another file)";
  if (was.modifiedNs != now.modifiedNs)
    return now.modifiedNs < was.modifiedNs ? " (replaced by an older copy)" : " (modified)";
  return " (its status changed)";
}

// The reason common to both kinds: the output, its record and the command.
std::string OutputReason(const std::string& outputPath, std::uint64_t command, const OutputStamp* stamp,
                         StatCache& files) {
  // Through the plan's looks: the window's tell it which outputs changed since they were last looked at.
  const FileStamp& output = files.Of(outputPath).stamp;
  // Existence comes before the record, so a missing output is reported as such even when no stamp
  // was kept; past these checks, stamp is not null.
  if (!output.exists) return "output missing";
  if (!stamp) return "no record of an earlier run";
  if (stamp->command != command) return "command changed";
  if (output != stamp->output) return "output changed since its run";
  return {};
}

std::string InputsReason(const OutputStamp& stamp, const BuildState& state, StatCache& files,
                         std::string_view projectDir) {
  // A stamp read with no inputs vouches for nothing, so it counts as never run.
  if (stamp.inputs.empty()) return "no record of an earlier run";
  // Stops at the first input that differs, so a reason names one file.
  for (const std::uint32_t number : stamp.inputs) {
    const InputStamp& input = state.Input(number);
    const FileStamp& now = files.Of(input.path).stamp;
    if (!now.exists) return "input missing: " + Shown(input.path, projectDir);
    if (now != input.stamp) return "input changed: " + Shown(input.path, projectDir) + Difference(input.stamp, now);
  }
  return {};
}

}  // namespace

std::string OldCompileStampPath(const std::string& outputPath) { return outputPath + ".cmd"; }

std::string CompileStampText(const ToolCommand& command) {
  // One word per line cannot tell "a b" from "a" "b" if a word held a line
  // break; a NUL cannot stand in an argument, so it separates them.
  std::string text(kStampHeader);
  // Header, program and its NUL, and each argument with its NUL. A launched command leaves its
  // program out, so changing the launcher leaves the hash as it was.
  std::size_t size = text.size() + command.program.size() + 1;
  for (const std::string& arg : command.args) size += arg.size() + 1;
  text.reserve(size);
  if (!command.launched) (text += command.program) += '\0';
  for (const std::string& arg : command.args) (text += arg) += '\0';
  return text;
}

std::uint64_t CommandHash(const ToolCommand& command) { return StateHash(CompileStampText(command)); }

// Make-style rules: words before a rule's colon are targets and dropped. "a.o: a.c b.h \<newline>
// c.h" gives a.c, b.h, c.h.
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
    // A backslash before LF or CRLF joins the lines and ends the word.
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
      // A line end without a backslash starts a new rule, so a line "b.h:" adds nothing: its word
      // stands in target position.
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

RunStart StampRunStart(const std::string& source, const OutputStamp* previous, const BuildState& state,
                       std::int64_t nowNs) {
  RunStart start;
  start.startedNs = nowNs;
  // Keyed by path: the source first, then the previous run's inputs, each once.
  start.inputs.reserve(1 + (previous ? previous->inputs.size() : 0));
  start.inputs.emplace(source, Settled(StampOf(source), nowNs));
  if (previous) {
    for (const std::uint32_t number : previous->inputs) {
      const std::string_view path = state.Input(number).path;
      if (start.inputs.find(std::string(path)) == start.inputs.end())
        start.inputs.emplace(std::string(path), Settled(StampOf(std::string(path)), nowNs));
    }
  }
  return start;
}

std::string CompileRunReason(const std::string& outputPath, std::uint64_t command, const OutputStamp* stamp,
                             const BuildState& state, StatCache& files, std::string_view projectDir) {
  // Past this check stamp is not null, as OutputReason answers a null stamp.
  if (std::string reason = OutputReason(outputPath, command, stamp, files); !reason.empty()) return reason;
  // A dependency file changed since its inputs were read was not written by that run.
  if (!stamp->deps.exists || files.Of(DependencyFilePath(outputPath)).stamp != stamp->deps)
    return "output changed since its run";
  return InputsReason(*stamp, state, files, projectDir);
}

std::string ConvertRunReason(const std::string& asmPath, std::uint64_t command, const OutputStamp* stamp,
                             const BuildState& state, StatCache& files, std::string_view projectDir) {
  if (std::string reason = OutputReason(asmPath, command, stamp, files); !reason.empty()) return reason;
  return InputsReason(*stamp, state, files, projectDir);
}

std::string AssembleRunReason(const std::string& logPath, std::uint64_t command, const OutputStamp* stamp,
                              const BuildState& state, StatCache& files, std::string_view projectDir) {
  if (std::string reason = OutputReason(logPath, command, stamp, files); !reason.empty()) return reason;
  if (std::string reason = InputsReason(*stamp, state, files, projectDir); !reason.empty()) return reason;
  // An assembly also stands only while its object list and each object it names are there.
  const std::string listPath = ObjectListPath(logPath);
  std::vector<std::string> lines;
  try {
    if (!FileExists(listPath)) return "output missing: " + Shown(listPath, projectDir);
    lines = ReadTextLines(listPath);
  } catch (const VornelError&) {
    return "output missing: " + Shown(listPath, projectDir);
  }
  const std::vector<ObjectListItem> items = ObjectListItems(lines);
  // A list naming no objects is taken as changed.
  if (items.empty()) return "output changed since its run";
  const std::string folder = ExtractFilePath(listPath);
  for (const ObjectListItem& item : items) {
    const std::string object = folder + item.name + ".BIN";
    if (!StampOf(object).exists) return "output missing: " + Shown(object, projectDir);
  }
  return {};
}

// Returns false without calling Set when the output is missing or the dependency file cannot be
// used.
bool StampRun(BuildState& state, const std::string& outputPath, const std::string& source, std::uint64_t command,
              bool compile, std::string_view baseDir, const RunStart& start) {
  const FileStamp output = StampOf(outputPath);
  if (!output.exists) return false;
  FileStamp deps;
  std::vector<std::string> paths;
  if (compile) {
    // Dependency files are written by the compile the stamp follows, so a short read is their end.
    const std::string depsPath = DependencyFilePath(outputPath);
    deps = StampOf(depsPath);
    std::string text;
    // The dependency file is stamped before and after the read; a change in between means another
    // write, and nothing is recorded.
    if (!deps.exists || !ReadReplacedFile(depsPath, text) || StampOf(depsPath) != deps) return false;
    paths = ParseDependencyFile(text);
    if (paths.empty()) return false;
    for (std::string& path : paths) {
      // Relative paths in the dependency file mean from baseDir.
      if (path.front() != kPathDelim) path = ResolvePath(baseDir, path);
    }
  }
  // The source is an input even where the dependency file does not name it.
  if (std::find(paths.begin(), paths.end(), source) == paths.end()) paths.insert(paths.begin(), source);
  std::vector<std::pair<std::string, FileStamp>> inputs;
  inputs.reserve(paths.size());
  for (std::string& path : paths) {
    // Inputs known at the start keep their starting stamps; a header the dependency file names for
    // the first time is settled against the start time, so if it was touched during the run it
    // gets an empty stamp.
    const auto known = start.inputs.find(path);
    const FileStamp stamp =
        known != start.inputs.end() ? known->second : Settled(StampOf(path), start.startedNs);
    inputs.emplace_back(std::move(path), stamp);
  }
  state.Set(outputPath, output, deps, command, inputs);
  return true;
}

}  // namespace vornel
