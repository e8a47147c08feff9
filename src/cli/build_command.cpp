/*
 * Implements the build command. It parses the arguments and opens the project into a Workspace.
 * The build is refused when the project lies in the installed data folder, or when the project has
 * no objects while its process name is acceptable. Otherwise CreateProjectProcessFile writes the
 * file, refusing or leaving out unreadable objects depending on --allow-missing. Left-out objects
 * and warnings always go to err; the outcome goes to out as JSON or as two text lines, and an
 * unwritten file gives exit code 1.
 */
#include "cli/build_command.h"

#include <algorithm>

#include "cli/json_writer.h"
#include "cli/project_command.h"
#include "cli/text_escape.h"
#include "formats/process_file.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "project/workspace.h"
#include "toolchain/object_list_harvest.h"

namespace vornel {

namespace {

constexpr Option kBuildOptions[] = {
    kSettingsOption,
    kJsonOption,
    {.name = "allow-missing",
     .help = "write the process file even when object files cannot be read,\n"
             "without them; otherwise nothing is written and the exit code is 1"},
};

// "size" is null and "error" is present exactly when nothing was written; the write error is
// preferred over the refusal reason when both could apply.
void WriteBuildJson(const ProcessFileResult& result, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("written").Bool(result.written);
  json.Key("processFile").String(result.path);
  json.Key("size");
  if (result.written)
    json.Number(result.size);
  else
    json.Null();
  json.Key("leftOut").BeginArray();
  for (const std::string& path : result.skipped) json.String(path);
  json.EndArray();
  json.Key("warnings").BeginArray();
  for (const std::string& warning : result.warnings) json.String(warning);
  json.EndArray();
  if (!result.written) json.Key("error").String(result.writeError.empty() ? result.reason : result.writeError);
  json.EndObject();
}

}  // namespace

// The synopsis stays short enough for the help's command column.
const Command kBuildCommand = {"build", "FILE.project [OPTIONS]",
                               "Write the process file of a project (options: --settings FILE, --allow-missing, --json)",
                               RunBuildCommand, nullptr, kBuildOptions};

int RunBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseProjectCommandArgs(kBuildCommand, args, err);
  if (!parsed) return kExitUsage;
  if (parsed->help) {
    WriteCommandHelp(kBuildCommand, out);
    return kExitOk;
  }
  Workspace workspace;
  if (const int code = OpenProjectForCommand(kBuildCommand, *parsed, workspace, err); code != kExitOk) return code;

  // A non-empty text means refusal; an empty one lets the build go on.
  if (const std::string refusal = InstalledDataRefusal(workspace.ProjectDir(), InstalledDataDir()); !refusal.empty()) {
    ReportError(refusal, err);
    return kExitFailure;
  }
  // As the window, which offers no "Create process file" then, and as vornel make.
  if (const std::optional<std::string> none = NoObjectRefusal(workspace); none && !ProcessNameRefusal(workspace)) {
    // A result is built by hand with written left false, so the JSON and the status text take the
    // same shape as a failed write.
    ProcessFileResult refused;
    refused.path = ProcessFilePath(workspace);
    refused.reason = *none;
    if (parsed->json) WriteBuildJson(refused, out);
    ReportError(ProcessFileStatusText(refused), err);
    return kExitFailure;
  }
  // A script must not take a process file that lacks objects for a whole one.
  const ProcessFileResult result = CreateProjectProcessFile(
      workspace, parsed->given.Has("allow-missing") ? MissingObjects::kLeaveOut : MissingObjects::kRefuse);
  // Reported before the JSON, so err carries them in both output modes.
  ReportLeftOutObjects(result, err);
  for (const std::string& warning : result.warnings) ReportError("warning: " + warning, err);
  if (parsed->json) WriteBuildJson(result, out);
  // In JSON mode the object is already on out; the error still goes to err and the exit code is 1.
  if (!result.written) {
    ReportError(result.writeError.empty() ? ProcessFileStatusText(result) : result.writeError, err);
    return kExitFailure;
  }
  // JSON mode prints no text lines on success.
  if (parsed->json) return kExitOk;
  // The path comes partly from the project file: kept safe for a terminal like every other text.
  out << DisplaySafe(result.path) << '\n';
  out << DisplaySafe(result.changeLine) << '\n';
  return kExitOk;
}

}  // namespace vornel
