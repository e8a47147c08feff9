#pragma once

#include <string>

// The tools and how builds run them: one value that the settings file reads
// and writes, the settings dialog edits and the build engine takes.
struct ToolSettings {
  static constexpr const char* kDefaultCLangParams = "-O0 -emit-llvm -S -o";

  std::string CLangPath;
  std::string CLangParams = kDefaultCLangParams;
  std::string Llvm2AsmPath;
  // The converter's options, given before the project's.
  std::string Llvm2AsmParams;
  std::string AssmPath;
  // A program put before the compiler in each compile (distcc, ccache); empty: none.
  std::string CLangLauncher;
  // Opens a file at a line: %f is the file, %l the line; empty: the desktop's opener.
  std::string EditorCommand;
  // At most that many tool runs at once in a build; 0: one per processor.
  int ParallelRuns = 0;
  // A tool run that goes on longer is ended; 0: no limit.
  int RunTimeLimit = 0;
  // "Build all" writes the process file even when objects were left out
  // (vornel's --allow-missing); otherwise such a build fails.
  bool AllowMissingObjects = false;
  // The window's "Keep going": a build goes on past a failed run (vornel's --keep-going).
  bool KeepGoing = false;
  // The output pane shows each run's command line; build.log always holds it.
  bool ShowCommands = false;
};
