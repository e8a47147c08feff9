#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

class StatCache;
class Workspace;

// The settings file option of every command that opens a project; a command
// may give it a help text of its own.
inline constexpr Option kSettingsOption{
    .name = "settings",
    .valueName = "FILE",
    .help = "the manager settings file to read (tools, instruction sets); by\n"
            "default the one the window uses, now {default settings}.\n"
            "It is never written.",
    .needs = "--settings needs a file",
    // An empty name would read the default file where the script meant another.
    .accepts = [](std::string_view value) { return !value.empty(); },
};

// The arguments of a command that opens a project: PROJECT, --settings FILE
// and --json where its options have them, and every option as given for the
// command's own.
struct ProjectCommandArgs {
  std::string projectPath;
  std::optional<std::string> settingsPath;
  bool json = false;
  bool help = false;  // --help was given; nothing else is then looked at
  ParsedArgs given;
};

// Reads the arguments: the one project file and the command's options. On a
// usage problem writes it with the command's usage to err and returns
// nullopt; the command then exits with kExitUsage.
std::optional<ProjectCommandArgs> ParseProjectCommandArgs(const Command& command,
                                                          const std::vector<std::string>& args, std::ostream& err);

// The settings file read when no --settings is given: the window's.
std::string DefaultSettingsPath();

// Sets up the workspace as the window has it after start-up and opening the
// project: the manager settings file is read (never written), the code
// configurations are scanned, and the project is opened. An instruction-set
// file that cannot be read is a warning on err; the configurations read before
// it stay. Returns kExitOk; kExitUsage for a project or settings file that
// does not exist or is a folder, for a settings file that cannot be read and
// for a file that holds no project ("PATH is not a project file"); or kExitFailure
// for a project file that cannot be read (a FIFO or a device included); the
// message is then on err. files, when given, keeps what the load saw of the
// project's files for a build that follows (see OpenProject).
int OpenProjectForCommand(const Command& command, const ProjectCommandArgs& args, Workspace& workspace,
                          std::ostream& err, StatCache* files = nullptr);


struct ProcessFileResult;
// Names each object file the process file left out (or, when it was refused
// for them, would have left out) on err, with how to write it all the same.
void ReportLeftOutObjects(const ProcessFileResult& result, std::ostream& err);

}  // namespace vornel
