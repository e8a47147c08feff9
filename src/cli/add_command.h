#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vornel {

// vornel add PROJECT.project PATH... [--kind KIND] [--config NAME]: adds files
// by their kind, folders with every file of a kind below them, and quoted
// patterns ('src/**/*.c'), each file once.
int RunAddCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const Command kAddCommand;

}  // namespace vornel
