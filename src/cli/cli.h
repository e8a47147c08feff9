#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace vornel {

// Runs the vornel tool on its arguments (the program name left out) and
// returns the exit code: 0 done, 1 invalid or unreadable input, 2 wrong usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct Command;
struct Option;

// Every command, in the order the help lists them.
std::span<const Command* const> Commands();

// The options given in place of a command: --help and --version.
std::span<const Option> ToolOptions();

// The line that --version prints, without its line end.
std::string VersionText();

}  // namespace vornel
