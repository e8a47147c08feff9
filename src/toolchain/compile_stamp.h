#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolchain/tool_commands.h"

namespace vornel {

class BuildState;
class StatCache;
struct OutputStamp;

// What an incremental build keeps of each run that ended well (in the
// project's BuildState): which command made the output, the files the
// compiler's dependency file named (the headers the compile read), and the
// output and that file as the run left them, so that a changed option,
// compiler or header runs again.

// The words of a command that shape its output: the compiler and its
// arguments. A launcher is left out, as it only decides where the compile runs.
std::string CompileStampText(const ToolCommand& command);
// StateHash of CompileStampText.
std::uint64_t CommandHash(const ToolCommand& command);

// The files a make-style dependency file names after its targets' colons, in
// order: escaped blanks ("\ "), "$$" and "\#" undone, continued lines joined.
std::vector<std::string> ParseDependencyFile(std::string_view text);

// Whether the output can stand for a new compile of source with command: its
// stamp holds this command, the output and its dependency file are as the
// run left them, and the output is newer than the source and than every file
// the dependency file named. Any doubt (no stamp, a file missing, equal
// times) says no. Inputs are looked at through files.
// builtNs, when given, gets the output's modification time once it is found up to date.
// command is the CommandHash of the command.
bool CompileIsUpToDate(const std::string& source, const std::string& outputPath, std::uint64_t command,
                       const OutputStamp* stamp, StatCache& files, std::int64_t* builtNs = nullptr);

// Whether an assembler's earlier run can stand for a new one: its stamp holds
// this command and its log is as the run left it, and the log, its object list
// and every object the list names are newer than the source. An empty list says no.
bool AssembleIsUpToDate(const std::string& source, const std::string& logPath, const ToolCommand& command,
                        const OutputStamp* stamp, StatCache& files);

// Stamps in state the output that a run of command has just made; for a
// compile with the inputs its dependency file names. False when there is
// nothing to vouch for (no output, or a compile's dependency file missing or
// naming nothing): the next build runs it again. The dependency file's
// relative paths are taken from baseDir, the folder the compile ran in.
bool StampRun(BuildState& state, const std::string& outputPath, const ToolCommand& command, bool compile,
              std::string_view baseDir);

// The command stamp an older vornel kept beside each output; removed once a
// run replaces it.
std::string OldCompileStampPath(const std::string& outputPath);

}  // namespace vornel
