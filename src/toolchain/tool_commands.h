#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

class ToolLauncher;
class Workspace;

// The enabled state of the four items of the "Run" menu.
struct RunMenuState {
  bool clangCompileSelected = false;
  bool clangCompileAll = false;
  bool assemblerCompileSelected = false;
  bool assemblerCompileAll = false;  // has no command
};

RunMenuState RunItemClick(const Workspace& workspace);

// A tool run: the program and its arguments as started, without a shell, and
// the whole command line as one text for the caption and for reports.
struct ToolCommand {
  std::string program;
  std::vector<std::string> args;
  std::string commandLine;
};

// The options text split at blanks; runs of blanks separate once.
std::vector<std::string> SplitOptions(std::string_view options);

// The compiler's output for a C source: the project folder and the source's
// file name with the extension ".llvm".
std::string LlvmOutputPath(const Workspace& workspace, const std::string& sourcePath);

// CLangPath -c source options... output. The source and the output path stay
// one argument each, whatever they hold.
ToolCommand CLangCommand(const Workspace& workspace, const std::string& sourcePath);
// AssmPath source.
ToolCommand AssemblerCommand(const Workspace& workspace, const std::string& sourcePath);

// A tool that could not be started: its command line and the reason.
struct ToolStartFailure {
  std::string commandLine;
  std::string reason;
};

// The status bar text for a tool that could not be started.
std::string StartFailureMessage(const ToolStartFailure& failure);

// What a compile command leaves for the window to show.
struct CompileResult {
  // The window's new caption: the last compiler command line; none for the assembler.
  std::optional<std::string> caption;
  std::vector<ToolStartFailure> failures;
};

// "CLang compile selected": compiles the selected C source and appends its
// pending entry, started or not. Does nothing unless a C source is selected.
CompileResult CLangcompileselectedClick(Workspace& workspace, ToolLauncher& launcher);
// "CLang compile all": selects each C source in tree order and compiles it.
CompileResult CLangcompileallClick(Workspace& workspace, ToolLauncher& launcher);
// "Assembler compile selected": deletes the old log, assembles the selected
// ASSM source and appends its pending entry. Does nothing unless an ASSM
// source is selected.
CompileResult AssemblercompileselectedClick(Workspace& workspace, ToolLauncher& launcher);

}  // namespace vornel
