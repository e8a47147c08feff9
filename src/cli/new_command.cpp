/*
 * Runs "vornel new": it checks that the file name ends in the project extension and that the file
 * does not exist. It also checks that the folder exists and that the process name is allowed. It
 * then builds a project in memory as the window does and saves it through an AtomicFile. Any check
 * or save failure gives exit 1 with a message; success prints the path, or a JSON object with
 * --json.
 */
#include "cli/edit_commands.h"

#include "cli/json_writer.h"
#include "formats/project_file.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/setting_keys.h"
#include "project/workspace.h"
#include "text/error.h"

namespace vornel {

namespace {

// --name overrides the process name; --json picks the JSON report.
constexpr Option kNewOptions[] = {
    {.name = "name",
     .valueName = "NAME",
     .help = "the process name; by default the file's name without .project",
     .needs = "--name needs a process name"},
    kJsonOption,
};

int RunNew(const std::string& given, const std::optional<std::string>& name, bool json, std::ostream& out,
           std::ostream& err) {
  const std::string file = ResolvePath({}, given);
  // "x.txt" fails the extension test, and a name that is only the extension fails the second test.
  // Both are usage errors.
  if (!file.ends_with(kProjectFileExt) || ExtractFileName(file) == kProjectFileExt)
    return UsageError(kNewCommand, FormatMessage("%s: a project file's name ends in %s", {given, kProjectFileExt}), err);
  // Work is never replaced: a script that runs twice finds the first project.
  if (FileExists(file) || IsDirectory(file)) {
    ReportError(FormatMessage("%s exists already; vornel new does not replace it", {file}), err);
    return kExitFailure;
  }
  const std::string folder = ExtractFilePath(file);
  if (!IsDirectory(folder)) {
    ReportError(FormatMessage("the folder %s does not exist", {folder}), err);
    return kExitFailure;
  }
  // Without --name, "demo.project" gives the process name "demo".
  const std::string processName = name.value_or(FileNameWithoutExt(file));
  if (const std::string problem = ProcessNameProblem(processName); !problem.empty()) {
    ReportError(problem, err);
    return kExitFailure;
  }

  Workspace workspace;
  // As the window's dialog gives it: the chosen name in the chosen folder, no folder made.
  (void)workspace.CreateProject(folder + processName, false);
  // As the window's new projects: outputs apart from the sources.
  ProjectOptions options = workspace.Options();
  // Only the output folder is changed; the other options keep the values CreateProject gave.
  options.outputFolder = ProjectOptions::kNewProjectOutputFolder;
  workspace.SetOptions(std::move(options));
  try {
    // Errors thrown while writing are caught below and become exit 1, with the message reported.
    AtomicFile target(file);
    SaveProject(workspace, target);
  } catch (const VornelError& e) {
    ReportError(e.what(), err);
    return kExitFailure;
  }
  if (json) {
    JsonWriter writer(out);
    writer.BeginObject();
    writer.Key("project").String(file);
    writer.Key("name").String(processName);
    // Always true, since reaching this point means a new file was written.
    writer.Key("changed").Bool(true);
    writer.EndObject();
  } else {
    out << "created " << file << '\n';
  }
  return kExitOk;
}

}  // namespace

const Command kNewCommand = {"new", "FILE.project [OPTIONS]",
                             "Create a project as \"Create new project\" does (options: --name NAME, --json)",
                             RunNewCommand, nullptr, kNewOptions};

int RunNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<ParsedArgs> parsed = ParseCommandArgs(kNewCommand, args, err);
  if (!parsed) return kExitUsage;
  if (parsed->help) {
    WriteCommandHelp(kNewCommand, out);
    return kExitOk;
  }
  // Exactly one operand: none and more than one are distinct usage errors.
  if (parsed->operands.size() != 1)
    return UsageError(kNewCommand, parsed->operands.empty() ? "no project file given" : "only one project file can be given",
                      err);
  // With --name given more than once, Last takes the final value.
  return RunNew(parsed->operands[0], parsed->Last("name"), parsed->Has(kJsonOption.name), out, err);
}

}  // namespace vornel
