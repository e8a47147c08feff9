#include "cli/project_command.h"

#include <cerrno>
#include <cstring>

#include "formats/instruction_sets.h"
#include "formats/manager_settings.h"
#include "formats/process_file.h"
#include "formats/project_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/workspace.h"
#include "text/error.h"

namespace vornel {

std::optional<ProjectCommandArgs> ParseProjectCommandArgs(const Command& command,
                                                          const std::vector<std::string>& args, std::ostream& err) {
  std::optional<ParsedArgs> given = ParseCommandArgs(command, args, err);
  if (!given) return std::nullopt;
  ProjectCommandArgs parsed;
  if (given->help) {
    parsed.help = true;
    return parsed;
  }
  const std::vector<std::string>& files = given->operands;
  if (files.size() != 1) {
    UsageError(command, files.empty() ? "no project file given" : "only one project file can be given", err);
    return std::nullopt;
  }
  parsed.projectPath = files[0];
  parsed.settingsPath = given->Last(kSettingsOption.name);
  parsed.json = given->Has(kJsonOption.name);
  parsed.given = std::move(*given);
  return parsed;
}

std::string DefaultSettingsPath() {
  return ManagerSettingsPath(ExecutableDir(), std::nullopt, SettingsEnvironment::FromProcess());
}

int OpenProjectForCommand(const Command& command, const ProjectCommandArgs& args, Workspace& workspace,
                          std::ostream& err, StatCache* files) {
  // The project folder must name a folder, as the window's file dialog gives it.
  const std::string project = AbsolutePath(args.projectPath);
  if (IsDirectory(project)) return UsageError(command, args.projectPath + ": " + std::strerror(EISDIR), err);
  // The window would open a missing file as a new, empty project; a script
  // naming one has almost surely mistyped it.
  if (!FileExists(project))
    return UsageError(command, FormatMessage("project file \"%s\" does not exist", {project}), err);
  try {
    // Opened as every reader opens: a FIFO or a device is refused, never waited on.
    (void)OpenForReading(project);
  } catch (const VornelError& e) {
    ReportError(e.what(), err);
    return kExitFailure;
  }
  if (args.settingsPath && !args.settingsPath->empty() && IsDirectory(*args.settingsPath))
    return UsageError(command, *args.settingsPath + ": " + std::strerror(EISDIR), err);
  // Named on purpose, so a mistyped name must not fall back to no configurations.
  if (args.settingsPath && !args.settingsPath->empty() && !FileExists(*args.settingsPath))
    return UsageError(command, FormatMessage("settings file \"%s\" does not exist", {*args.settingsPath}), err);

  const std::string settingsPath =
      ManagerSettingsPath(ExecutableDir(), args.settingsPath, SettingsEnvironment::FromProcess());
  WindowPlacement placement{};
  try {
    // A settings file that is there but cannot be read is no empty set of configurations.
    ReadManagerSettings(settingsPath, workspace, placement);
  } catch (const VornelError& e) {
    ReportError(e.what(), err);
    return kExitUsage;
  }
  try {
    ScanInstructionSets(workspace);
  } catch (const VornelError& e) {
    ReportError(std::string("warning: ") + e.what(), err);
  }
  // Any other file (a C source named by mistake) would open as an empty
  // project, and a build would write an empty process file beside it.
  if (!OpenProject(workspace, project, files))
    return UsageError(command, FormatMessage("%s is not a project file", {args.projectPath}), err);
  for (const std::string& warning : workspace.OpenWarnings()) ReportError("warning: " + warning, err);
  return kExitOk;
}

void ReportLeftOutObjects(const ProcessFileResult& result, std::ostream& err) {
  const std::string prefix = result.written ? "warning: " : "";
  for (std::size_t i = 0; i < result.skipped.size(); ++i) {
    const std::string& why = i < result.skippedReasons.size() ? result.skippedReasons[i] : std::string();
    ReportError(why.empty() ? prefix + "object file left out, cannot be opened: " + result.skipped[i]
                            : prefix + "object file left out: " + result.skipped[i] + ": " + why,
                err);
  }
  if (!result.written && !result.skipped.empty())
    ReportError("--allow-missing writes the process file without them", err);
}

}  // namespace vornel
