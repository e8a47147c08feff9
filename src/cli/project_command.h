#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

class Workspace;

// The arguments of a command that opens a project: PROJECT [--settings FILE],
// with --json where the command allows it.
struct ProjectCommandArgs {
  std::string projectPath;
  std::optional<std::string> settingsPath;
  bool json = false;
  bool help = false;  // --help was given; nothing else is then looked at
};

// Reads the arguments. On a usage problem writes it with the command's usage
// to err and returns nullopt; the command then exits with kExitUsage.
// The one project file among the arguments that are no options; reports a
// usage problem and returns nullopt when there is none or more than one.
std::optional<std::string> TheProjectFile(const Command& command, const std::vector<std::string>& files,
                                          std::ostream& err);

std::optional<ProjectCommandArgs> ParseProjectCommandArgs(const Command& command,
                                                          const std::vector<std::string>& args, bool allowJson,
                                                          std::ostream& err);

// The options such a command shares, for its help.
void WriteProjectOptionsHelp(bool allowJson, std::ostream& out);

// Sets up the workspace as the window has it after start-up and opening the
// project: the manager settings file is read (never written), the code
// configurations are scanned, and the project is opened. An instruction-set
// file that cannot be read is a warning on err; the configurations read before
// it stay. Returns kExitOk; kExitUsage for a project or settings file that
// does not exist and for a settings file that cannot be read; or kExitFailure
// for a project file that cannot be read (a FIFO or a device included); the
// message is then on err.
int OpenProjectForCommand(const Command& command, const ProjectCommandArgs& args, Workspace& workspace,
                          std::ostream& err);


struct ProcessFileResult;
// Names each object file the process file left out (or, when it was refused
// for them, would have left out) on err, with how to write it all the same.
void ReportLeftOutObjects(const ProcessFileResult& result, std::ostream& err);

}  // namespace vornel
