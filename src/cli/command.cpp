#include "cli/command.h"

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
}

int UsageError(const Command& command, std::string_view problem, std::ostream& err) {
  ReportError(problem, err);
  err << UsageLine(command) << '\n';
  return kExitUsage;
}

FileOperands ParseFileOperands(const Command& command, const std::vector<std::string>& args, std::ostream& out,
                               std::ostream& err) {
  FileOperands parsed;
  bool optionsDone = false;
  for (const std::string& arg : args) {
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
      parsed.files.push_back(arg);
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--help" || arg == "-h") {
      WriteCommandHelp(command, out);
      parsed.exit = kExitOk;
      return parsed;
    } else {
      parsed.exit = UsageError(command, "unknown option '" + arg + "'", err);
      return parsed;
    }
  }
  return parsed;
}

void ReportError(std::string_view message, std::ostream& err) { err << "vornel: " << DisplaySafe(message) << '\n'; }

}  // namespace vornel
