/*
 * Implements the set command, which assigns KEY=VALUE pairs to a project's settings. Every operand
 * is split into a key and a value before the project is touched. The project is then opened under
 * the build lock, and each pair goes to SetProjectKey. The edit is saved only if every pair was
 * accepted. The result is reported as a count, as "nothing changed", or as JSON.
 */
#include "cli/edit_commands.h"

#include "cli/json_writer.h"
#include "cli/project_edit.h"
#include "project/setting_keys.h"

namespace vornel {

namespace {

constexpr Option kSetOptions[] = {kSettingsOption, kJsonOption};

// Appended after the options in set's help, listing every key that SettableKeys returns.
void WriteSetHelp(std::ostream& out) {
  out << "\nKEY is a key of the project file's \"Global Settings\" or \"Build options\":\n";
  for (const std::string& key : SettableKeys()) out << "  " << key << '\n';
  out << "Values are checked as the settings panel checks them; one refused value\n"
         "changes nothing.\n";
}

int RunSet(const EditArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& operand : args.operands) {
    // The split is at the first '=', so "a=b=c" sets key "a" to "b=c" and "KEY=" sets an empty
    // value. A leading '=' leaves no key and is refused.
    const std::size_t equals = operand.find('=');
    if (equals == std::string::npos || equals == 0)
      return UsageError(kSetCommand, "'" + operand + "' is not KEY=VALUE", err);
    pairs.emplace_back(operand.substr(0, equals), operand.substr(equals + 1));
  }
  ProjectEdit edit;
  if (const int code = OpenForEdit(kSetCommand, args.project, edit, err); code != kExitOk) return code;
  Workspace& ws = *edit.workspace;
  bool refused = false;
  // Every pair is tried, even after a refusal, so all refused values are reported in one run.
  for (const auto& [key, value] : pairs) {
    if (const std::string problem = SetProjectKey(ws, key, value); !problem.empty()) {
      ReportError(problem, err);
      refused = true;
    }
  }
  // Nothing is saved unless every value was taken.
  if (refused) {
    ReportError("nothing changed", err);
    return kExitFailure;
  }
  const bool changed = ws.Modified();
  if (const int code = SaveEdit(edit, err); code != kExitOk) return code;
  if (args.project.json) WriteEditJson(edit, changed, nullptr, out);
  else out << (changed ? "set " + std::to_string(pairs.size()) + (pairs.size() == 1 ? " value" : " values") : std::string("nothing changed"))
           << '\n';
  return kExitOk;
}

}  // namespace

// WriteSetHelp is the extra help writer, so --help also lists the settable keys.
const Command kSetCommand = {"set", "FILE.project KEY=VALUE...",
                             "Set process settings and build options of a project (options: --settings FILE, --json)",
                             RunSetCommand, WriteSetHelp, kSetOptions};

int RunSetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseEditArgs(kSetCommand, args, "no KEY=VALUE given", err);
  if (!parsed) return kExitUsage;
  if (parsed->project.help) {
    WriteCommandHelp(kSetCommand, out);
    return kExitOk;
  }
  return RunSet(*parsed, out, err);
}

}  // namespace vornel
