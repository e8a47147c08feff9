#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vornel {

// Runs the vornel tool on its arguments (the program name left out) and
// returns the exit code: 0 done, 1 invalid or unreadable input, 2 wrong usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The line that --version prints, without its line end.
std::string VersionText();

}  // namespace vornel
