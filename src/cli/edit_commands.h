#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

// vornel new FILE.project [--name NAME]: creates a project as "Create new
// project" does, saved at once.
int RunNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// vornel remove FILE.project PATH...: takes files out of the project (not off the disk).
int RunRemoveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// vornel set FILE.project KEY=VALUE...: process settings and build options.
int RunSetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// vornel exclude|include FILE.project PATH...: keeps sources out of the build or puts them back.
int RunExcludeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunIncludeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// vornel clean FILE.project [-n]: deletes what builds made, each file listed.
int RunCleanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kNewCommand;
extern const Command kCleanCommand;
extern const Command kRemoveCommand;
extern const Command kSetCommand;
extern const Command kExcludeCommand;
extern const Command kIncludeCommand;

}  // namespace vornel
