#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace vornel {

inline constexpr int kExitOk = 0;
// The input is invalid or cannot be read.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One command of the vornel tool. run gets the arguments after the command's
// name and returns the exit code; it writes only to the streams it is given.
struct Command {
  std::string_view name;
  std::string_view arguments;  // the synopsis after the name
  std::string_view summary;
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
  // Writes what the command does after the summary; may be null.
  void (*moreHelp)(std::ostream& out) = nullptr;
  // Its options besides --help, in the order its help lists them.
  std::span<const Option> options = {};
};

// --json, as most commands have it.
inline constexpr Option kJsonOption{.name = "json", .help = "one JSON object instead of text"};

constexpr Option WithHelp(Option option, std::string_view help) {
  option.help = help;
  return option;
}

// Stands in an option's help for the settings file read when none is named.
inline constexpr std::string_view kDefaultSettingsMark = "{default settings}";

// "usage: vornel NAME ARGUMENTS"
std::string UsageLine(const Command& command);

// The usage line, the summary, the rest of the help and the options, for
// --help and "vornel help NAME".
void WriteCommandHelp(const Command& command, std::ostream& out);

// Writes the problem and the command's usage to err; returns kExitUsage.
int UsageError(const Command& command, std::string_view problem, std::ostream& err);

// Reads the arguments against the command's options. A problem is written
// with the command's usage to err and gives nullopt; the command then exits
// with kExitUsage.
std::optional<ParsedArgs> ParseCommandArgs(const Command& command, const std::vector<std::string>& args,
                                           std::ostream& err);

// The operands and --json of a command that reads files. --help and a wrong
// option end the command: exit then holds its exit code.
struct FileOperands {
  std::vector<std::string> files;
  bool json = false;
  std::optional<int> exit;
};
FileOperands ParseFileOperands(const Command& command, const std::vector<std::string>& args, std::ostream& out,
                               std::ostream& err);

// Writes "vornel: " and the message, made safe for a terminal, to err.
void ReportError(std::string_view message, std::ostream& err);

}  // namespace vornel
