/*
 * Implements the clean command. It opens the project for editing and lets Clean delete what builds
 * made, or only list it with -n. The project is saved unless it is a dry run. Deletion failures
 * are then reported, and the list and counts are written as JSON or text. Any failure makes the
 * exit code 1, even after a successful save.
 */
#include "cli/edit_commands.h"

#include "cli/json_writer.h"
#include "cli/project_edit.h"
#include "cli/text_escape.h"
#include "toolchain/clean.h"

namespace vornel {

namespace {

// -n and --dry-run are the same option.
constexpr Option kDryRunOption = {.name = "dry-run", .shortName = 'n', .help = "List what would be deleted; delete nothing"};
constexpr Option kCleanOptions[] = {kDryRunOption, kSettingsOption, kJsonOption};

}  // namespace

const Command kCleanCommand = {"clean", "FILE.project [OPTIONS]",
                               "Delete what builds made of a project, never a file you added "
                               "(options: -n, --settings FILE, --json)",
                               RunCleanCommand, nullptr, kCleanOptions};

int RunCleanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseEditArgs(kCleanCommand, args, "", err);
  if (!parsed) return kExitUsage;
  if (parsed->project.help) {
    WriteCommandHelp(kCleanCommand, out);
    return kExitOk;
  }
  // The project file is the only operand the command accepts.
  if (!parsed->operands.empty()) return UsageError(kCleanCommand, "only one project file can be given", err);
  const bool dryRun = parsed->project.given.Has(kDryRunOption.name);
  ProjectEdit edit;
  if (const int code = OpenForEdit(kCleanCommand, parsed->project, edit, err); code != kExitOk) return code;
  const CleanResult result = Clean(*edit.workspace, dryRun);
  const bool changed = edit.workspace->Modified();
  // A dry run never calls SaveEdit.
  if (!dryRun) {
    if (const int code = SaveEdit(edit, err); code != kExitOk) return code;
  }
  // Failures are printed after the save and still turn the exit code to 1.
  for (const std::string& failure : result.failures) ReportError(failure, err);
  if (parsed->project.json) {
    // A dry run always reports the project as unchanged.
    WriteEditJson(edit, changed && !dryRun, [&](JsonWriter& json) {
      json.Key(dryRun ? "wouldDelete" : "deleted").BeginArray();
      for (const std::string& file : result.deleted) json.String(file);
      json.EndArray();
      // Cast so the JSON writer's Number receives a fixed-width unsigned value.
      json.Key("itemsRemoved").Number(static_cast<std::uint64_t>(result.itemsRemoved));
    }, out);
  } else {
    for (const std::string& file : result.deleted) out << (dryRun ? "would delete " : "deleted ") << DisplaySafe(file) << '\n';
    // Example of the closing line: "deleted 1 file; 2 made items left the project".
    out << (dryRun ? "would delete " : "deleted ") << result.deleted.size()
        << (result.deleted.size() == 1 ? " file" : " files") << "; " << result.itemsRemoved
        << (result.itemsRemoved == 1 ? " made item " : " made items ") << (dryRun ? "would leave" : "left")
        << " the project\n";
  }
  return result.failures.empty() ? kExitOk : kExitFailure;
}

}  // namespace vornel
