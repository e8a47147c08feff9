#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

// vornel make PROJECT.project [options]: compiles, assembles and writes the
// process file, through the same build as the window's "Build all".
int RunMakeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kMakeCommand;

}  // namespace vornel
