/*
 * Shared helpers for the commands. They build the usage line and the full help text, parse
 * arguments against a command's options, and turn a parse problem into an error plus usage on err.
 * They also reduce a file-reading command's arguments to its operands and --json flag, and print
 * errors with the "vornel: " prefix.
 */
#include "cli/command.h"

#include <sstream>

#include "cli/project_command.h"
#include "cli/text_escape.h"

namespace vornel {

std::string UsageLine(const Command& command) {
  std::string line = "usage: vornel ";
  line += command.name;
  if (!command.arguments.empty()) {
    line += ' ';
    line += command.arguments;
  }
  return line;
}

void WriteCommandHelp(const Command& command, std::ostream& out) {
  out << UsageLine(command) << "\n\n" << command.summary << ".\n";
  if (command.moreHelp) command.moreHelp(out);
  std::ostringstream options;
  WriteOptionsHelp(command.options, options);
  std::string text = options.str();
  // Only the first occurrence of the mark is replaced by the default settings path.
  if (const std::size_t mark = text.find(kDefaultSettingsMark); mark != std::string::npos)
    text.replace(mark, kDefaultSettingsMark.size(), DefaultSettingsPath());
  out << text;
}

int UsageError(const Command& command, std::string_view problem, std::ostream& err) {
  ReportError(problem, err);
  err << UsageLine(command) << '\n';
  return kExitUsage;
}

std::optional<ParsedArgs> ParseCommandArgs(const Command& command, const std::vector<std::string>& args,
                                           std::ostream& err) {
  ParsedArgs parsed = ReadArgs(command.options, args);
  if (parsed.problem) {
    UsageError(command, *parsed.problem, err);
    return std::nullopt;
  }
  return parsed;
}

// exit stays unset on success, which tells the caller to go on with files and json.
FileOperands ParseFileOperands(const Command& command, const std::vector<std::string>& args, std::ostream& out,
                               std::ostream& err) {
  FileOperands operands;
  std::optional<ParsedArgs> parsed = ParseCommandArgs(command, args, err);
  if (!parsed) {
    operands.exit = kExitUsage;
  } else if (parsed->help) {
    WriteCommandHelp(command, out);
    operands.exit = kExitOk;
  } else {
    operands.files = std::move(parsed->operands);
    operands.json = parsed->Has("json");
  }
  return operands;
}

// The message goes through DisplaySafe because it may quote paths and text from project files.
void ReportError(std::string_view message, std::ostream& err) { err << "vornel: " << DisplaySafe(message) << '\n'; }

}  // namespace vornel
