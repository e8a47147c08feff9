#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

// vornel build PROJECT.project [--settings FILE]: writes the project's process
// file as "Create process file" does and prints its path.
int RunBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kBuildCommand;

}  // namespace vornel
