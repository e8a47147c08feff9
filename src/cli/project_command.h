#pragma once

#include <functional>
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

// What a command's own options make of one argument.
enum class OptionTaken { kNotMine, kTaken, kRefused };
// Looks at args[i], an option, before the shared ones are; may step i past the
// option's value. kRefused: the problem has been reported.
using MoreOptions = std::function<OptionTaken(const std::vector<std::string>& args, std::size_t& i)>;

// Reads the arguments: the one project file, --help, --settings, --json where
// allowed, and the command's own options through more. On a usage problem
// writes it with the command's usage to err and returns nullopt; the command
// then exits with kExitUsage.
std::optional<ProjectCommandArgs> ParseProjectCommandArgs(const Command& command,
                                                          const std::vector<std::string>& args, bool allowJson,
                                                          std::ostream& err, const MoreOptions& more = {});

// The settings file read when no --settings is given: the window's.
std::string DefaultSettingsPath();

// The options such a command shares, for its help.
void WriteProjectOptionsHelp(bool allowJson, std::ostream& out);

// Sets up the workspace as the window has it after start-up and opening the
// project: the manager settings file is read (never written), the code
// configurations are scanned, and the project is opened. An instruction-set
// file that cannot be read is a warning on err; the configurations read before
// it stay. Returns kExitOk; kExitUsage for a project or settings file that
// does not exist or is a folder, for a settings file that cannot be read and
// for a file that holds no project ("PATH is not a project file"); or kExitFailure
// for a project file that cannot be read (a FIFO or a device included); the
// message is then on err.
int OpenProjectForCommand(const Command& command, const ProjectCommandArgs& args, Workspace& workspace,
                          std::ostream& err);


struct ProcessFileResult;
// Names each object file the process file left out (or, when it was refused
// for them, would have left out) on err, with how to write it all the same.
void ReportLeftOutObjects(const ProcessFileResult& result, std::ostream& err);

}  // namespace vornel
