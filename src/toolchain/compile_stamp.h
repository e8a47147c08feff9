#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolchain/tool_commands.h"

namespace vornel {

// What an incremental build keeps beside each compile's output: the
// compiler's dependency file (the headers the compile read) and a stamp of
// the command that made the output, so that a changed option or compiler
// compiles again.

// The command stamp's file beside a compile's output.
std::string CompileStampPath(const std::string& outputPath);

// The words of a command that shape its output: the compiler and its
// arguments. A launcher is left out, as it only decides where the compile runs.
std::string CompileStampText(const ToolCommand& command);

// The files a make-style dependency file names after its targets' colons, in
// order: escaped blanks ("\ "), "$$" and "\#" undone, continued lines joined.
std::vector<std::string> ParseDependencyFile(std::string_view text);

// Whether the output can stand for a new compile of source with command: it
// is newer than the source and than every file its dependency file names,
// and its stamp holds this command. Any doubt (a file missing or unreadable,
// equal times) says no.
// builtNs, when given, gets the output's modification time once it is found up to date.
bool CompileIsUpToDate(const std::string& source, const std::string& outputPath, const ToolCommand& command,
                       std::int64_t* builtNs = nullptr);

// Whether an assembler's earlier run can stand for a new one: its log, its
// object list and every object the list names are newer than the source,
// and the log's stamp holds this command. An empty list says no.
bool AssembleIsUpToDate(const std::string& source, const std::string& logPath, const ToolCommand& command);

// Stamps the output as made by command. False with the reason in error when
// the stamp cannot be written; the next build then compiles it again.
[[nodiscard]] bool WriteCompileStamp(const std::string& outputPath, const ToolCommand& command, std::string* error);

// Removed before a compile starts, so a compile that fails leaves no stamp
// that could vouch for an older output.
void RemoveCompileStamp(const std::string& outputPath);

}  // namespace vornel
