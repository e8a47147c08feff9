#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "project/command_rules.h"
#include "project/project_tree.h"

namespace vornel {

class ToolRuns;
enum class RunKind;
class Workspace;

// A tool run: the program and its arguments as started, without a shell, and
// the whole command line as one text for the caption and for reports.
struct ToolCommand {
  std::string program;
  std::vector<std::string> args;
  std::string commandLine;
  // The program is a launcher (distcc, ccache); the tool is the first argument.
  bool launched = false;
  // Why it cannot run (an options text that does not split), naming the
  // setting or project key; empty when it can.
  std::string error;
};

// The options text split at blanks; runs of blanks separate once.
std::vector<std::string> SplitOptions(std::string_view options);

// The folder every tool runs in: the project folder (without its trailing
// separator), or our working folder for a project not saved yet. Relative
// paths in options and in the compiler's dependency files mean from there.
std::string ToolFolder(const Workspace& workspace);

// The compiler's output for a C source: its OutputBase with the extension ".llvm".
std::string LlvmOutputPath(const Workspace& workspace, const std::string& sourcePath);

// A path as one argument of a tool: a relative path starting with "-" is
// given as "./-name", so that the tool cannot take it for an option.
std::string PathArgument(const std::string& path);

// The compiler's list of the headers a compile read, kept beside its output.
std::string DependencyFilePath(const std::string& outputPath);

// The options of a compile, each text split as shell words
// (SplitShellWords), in order: the settings' (without a last "-o"), the
// project's, then those of the source's configuration (configIndex in the
// configuration list; none for -1), so the most specific comes last and wins.
// A text that does not split gives no words and an error naming its setting
// or project key.
struct CompileOptionWords {
  std::vector<std::string> words;
  std::string error;
};
CompileOptionWords CompileOptions(const Workspace& workspace, int configIndex);

// [CLangLauncher] CLangPath -c source options... [-MMD -MF DEPFILE] -o output,
// the options as CompileOptions gives them (their error in the command's). The source is taken from the
// project folder and the programs from the settings folder, so the command
// does the same from any working folder. The source and the output path stay
// one argument each, whatever they hold. With dependencyFile the compiler
// also writes DependencyFilePath(output).
ToolCommand CLangCommand(const Workspace& workspace, const std::string& sourcePath, bool dependencyFile,
                         int configIndex);
// CLangCommand for many sources of one workspace: the programs and the
// options of each configuration are worked out once, not once per source.
// The workspace's settings must not change while it is in use.
class CLangCommands {
 public:
  CLangCommands(const Workspace& workspace, bool dependencyFile);
  ToolCommand For(const std::string& sourcePath, int configIndex);
  // The same, with the source already resolved and its LlvmOutputPath known.
  ToolCommand For(const std::string& resolvedSource, const std::string& llvmPath, int configIndex);

 private:
  const Workspace& m_ws;
  bool m_dependencyFile;
  std::string m_compiler;
  std::string m_launcher;
  // By configuration index: CompileOptions.
  std::unordered_map<int, CompileOptionWords> m_options;
};
// The converter's command for an LLVM file (resolved): Llvm2AsmPath, the
// settings' options, the project's "Converter options", those of the
// configuration (configIndex in the configuration list; none for -1), the
// LLVM file, "-o" and the ASSM source it writes.
ToolCommand ConverterCommand(const Workspace& workspace, const std::string& llvmPath, const std::string& asmPath,
                             int configIndex);
// Why a conversion cannot start: no converter is set; empty when one is.
std::string MissingConverterText(const Workspace& workspace);
// AssmPath source, the source taken from the project folder.
ToolCommand AssemblerCommand(const Workspace& workspace, const std::string& sourcePath);
// Why a compile (compiler true) or an assembly cannot start because its
// tool's path is not set, naming the setting and the settings file; empty
// when it is set.
std::string MissingToolText(const Workspace& workspace, bool compiler);

// The assembler's log beside its source: the file that ends its run.
std::string AssemblerLogPath(const Workspace& workspace, const std::string& sourcePath);

// The program and arguments that open file at line with the user's editor
// command: words split at blanks, "%f" replaced by the file and "%l" by the
// line in each; without any "%f" the file is added as the last argument.
// Empty for an empty command.
std::vector<std::string> EditorCommandArgs(std::string_view command, const std::string& file, int line);

// One run a compile command asks for: the source's node kind (nkCSource or
// nkAssmSource), its path as its node holds it, and its tag.
struct RunRequest {
  NodeKind kind;  // nkCSource, nkAssmSource, or nkLlvmFile for a conversion
  std::string source;
  NodeTag tag;
  std::string madeFrom = {};  // a conversion's: the C source its LLVM file was made from
};
// The run of a request's kind.
RunKind RunKindOf(NodeKind kind);
// The runs of one of the compile commands below, in the order they start,
// without starting them, so that a caller can start them within its job
// limit. Selects as the command does; empty when the command does not apply.
std::vector<RunRequest> CompileRequests(Workspace& workspace, NodeCommand command);

// "CLang compile selected": compiles the selected C source. Does nothing
// unless a C source is selected. Returns the ids of the runs started.
std::vector<int> CLangcompileselectedClick(Workspace& workspace, ToolRuns& runs);
// "CLang compile all": selects each C source in tree order and compiles it.
std::vector<int> CLangcompileallClick(Workspace& workspace, ToolRuns& runs);
// "Assembler compile selected": assembles the selected ASSM source. Does
// nothing unless an ASSM source is selected.
std::vector<int> AssemblercompileselectedClick(Workspace& workspace, ToolRuns& runs);
// "Assembler compile all": selects each ASSM source in tree order and assembles it.
std::vector<int> AssemblercompileallClick(Workspace& workspace, ToolRuns& runs);
// "Convert selected": converts the selected LLVM file to its ASSM source.
// Does nothing unless an LLVM file is selected.
std::vector<int> ConvertselectedClick(Workspace& workspace, ToolRuns& runs);
// F7: the compile command that fits the selected node: a C source or ASSM
// source is compiled or assembled, a category of them compiles all of it.
std::vector<int> CompileCurrentClick(Workspace& workspace, ToolRuns& runs);

}  // namespace vornel
