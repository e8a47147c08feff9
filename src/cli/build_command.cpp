#include "cli/build_command.h"

#include "cli/project_command.h"
#include "cli/text_escape.h"
#include "formats/process_file.h"
#include "project/workspace.h"

namespace vornel {

// The synopsis stays short enough for the help's command column.
const Command kBuildCommand = {"build", "FILE.project [OPTIONS]",
                               "Write the process file of a project (options: --settings FILE)", RunBuildCommand};

int RunBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseProjectCommandArgs(kBuildCommand, args, false, err);
  if (!parsed) return kExitUsage;
  if (parsed->help) {
    WriteProjectCommandHelp(kBuildCommand, false, out);
    return kExitOk;
  }
  Workspace workspace;
  if (const int code = OpenProjectForCommand(kBuildCommand, *parsed, workspace, err); code != kExitOk) return code;

  const ProcessFileResult result = CreateProcessFile(workspace);
  if (!result.written) {
    ReportError(ProcessFileStatusText(result), err);
    return kExitFailure;
  }
  for (const std::string& skipped : result.skipped)
    ReportError("warning: object file left out, cannot be opened: " + skipped, err);
  // The path comes partly from the project file: kept safe for a terminal like every other text.
  out << DisplaySafe(result.path) << '\n';
  return kExitOk;
}

}  // namespace vornel
