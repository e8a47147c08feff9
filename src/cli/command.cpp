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

void ReportError(std::string_view message, std::ostream& err) { err << "vornel: " << DisplaySafe(message) << '\n'; }

}  // namespace vornel
