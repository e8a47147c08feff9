#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_stamp.h"
#include "toolchain/tool_commands.h"

namespace vornel {

class BuildState;
class StatCache;
struct OutputStamp;

// What an incremental build keeps of each run that ended well (in the
// project's BuildState): which command made the output, its inputs (the
// source and the headers the compiler's dependency file named) as they were
// when the run started, and the output and that file as the run left them,
// so that a changed option, compiler or input runs again, also an edit made
// while the run went on.

// The words of a command that shape its output: the compiler and its
// arguments. A launcher is left out, as it only decides where the compile runs.
std::string CompileStampText(const ToolCommand& command);
// StateHash of CompileStampText.
std::uint64_t CommandHash(const ToolCommand& command);

// The files a make-style dependency file names after its targets' colons, in
// order: escaped blanks ("\ "), "$$" and "\#" undone, continued lines joined.
std::vector<std::string> ParseDependencyFile(std::string_view text);

// What a run's inputs were as it started: the file clock read first, then
// the source and the inputs its last record named. An input whose times are
// not older than the start may change again within the same clock tick
// without a trace: it gets no stamp, so the output is made again next time.
struct RunStart {
  std::int64_t startedNs = 0;
  std::unordered_map<std::string, FileStamp> inputs;
};
// previous: the output's stamp in state from an earlier run, or null.
RunStart StampRunStart(const std::string& source, const OutputStamp* previous, const BuildState& state,
                       std::int64_t nowNs);

// Why the output must be made again by command (its CommandHash), or empty
// when it can stand for a new run: the output exists and is as its run left
// it, the command is the one that made it, a compile's dependency file is as
// that run left it, and every input's stamp (the source's and those the
// dependency file named) equals the one recorded as that run started. The
// reasons: "output missing", "no record of an earlier run", "command
// changed", "output changed since its run", "input missing: y.h", "input
// changed: x.h (size 812 -> 840)"; paths inside projectDir are named
// relative to it. Inputs are looked at through files.
std::string CompileRunReason(const std::string& outputPath, std::uint64_t command, const OutputStamp* stamp,
                             const BuildState& state, StatCache& files, std::string_view projectDir);
// The same for an assembler run, whose output is its log: also its object
// list and every object the list names must be there.
std::string AssembleRunReason(const std::string& logPath, std::uint64_t command, const OutputStamp* stamp,
                              const BuildState& state, StatCache& files, std::string_view projectDir);

// The same for a conversion, whose output is its ASSM source and whose one
// input is the LLVM file (stamped as an assembly's source is, by StampRun
// with compile false).
std::string ConvertRunReason(const std::string& asmPath, std::uint64_t command, const OutputStamp* stamp,
                             const BuildState& state, StatCache& files, std::string_view projectDir);

// Stamps in state the output that a run of command (its CommandHash) has
// just made, with the inputs as start found them: a compile's are what its
// dependency file names (relative paths taken from baseDir, the folder it ran
// in) and its source; an assembly's, its source. An input start did not look
// at is looked at now, and has no stamp when it changed after the start.
// False when there is nothing to vouch for (no output, or a compile's
// dependency file missing or naming nothing): the next build runs it again.
bool StampRun(BuildState& state, const std::string& outputPath, const std::string& source, std::uint64_t command,
              bool compile, std::string_view baseDir, const RunStart& start);

// The command stamp an older vornel kept beside each output; removed once a
// run replaces it.
std::string OldCompileStampPath(const std::string& outputPath);

}  // namespace vornel
