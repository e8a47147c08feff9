/*
 * Provides the steps shared by the commands that change a project. ParseEditArgs splits the
 * project file from the rest of the operands. OpenForEdit takes the build lock and opens the
 * workspace. The command changes edit.workspace, then SaveEdit writes it, and WriteEditJson can
 * report the result. The ProjectEdit carries the workspace, the lock and the absolute project path
 * from one step to the next. NodesOfFile finds tree nodes by path, which lets a command name files
 * the way a shell gives them.
 */
#include "cli/project_edit.h"

#include "cli/json_writer.h"
#include "formats/project_file.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "text/error.h"

namespace vornel {

std::optional<EditArgs> ParseEditArgs(const Command& command, const std::vector<std::string>& args,
                                      std::string_view missingOperand, std::ostream& err) {
  std::optional<ParsedArgs> given = ParseCommandArgs(command, args, err);
  if (!given) return std::nullopt;
  EditArgs parsed;
  if (given->help) {
    parsed.project.help = true;
    return parsed;
  }
  std::vector<std::string>& operands = given->operands;
  if (operands.empty()) {
    UsageError(command, "no project file given", err);
    return std::nullopt;
  }
  // An empty missingOperand lets a command accept the project file alone; otherwise at least one
  // further operand is required.
  if (operands.size() == 1 && !missingOperand.empty()) {
    UsageError(command, missingOperand, err);
    return std::nullopt;
  }
  parsed.project.projectPath = operands.front();
  // The first operand is the project and everything after it goes to the command.
  parsed.operands.assign(operands.begin() + 1, operands.end());
  parsed.project.settingsPath = given->Last(kSettingsOption.name);
  parsed.project.json = given->Has(kJsonOption.name);
  parsed.project.given = std::move(*given);
  return parsed;
}

int OpenForEdit(const Command& command, const ProjectCommandArgs& args, ProjectEdit& edit, std::ostream& err) {
  edit.projectFile = AbsolutePath(args.projectPath);
  // A missing file is no project to lock; OpenProjectForCommand says so.
  if (FileExists(edit.projectFile)) {
    // The lock's path is derived from the project file; it is taken only when that file exists.
    edit.lock = BuildLock::Acquire(BuildLockOf(edit.projectFile), false);
    if (!edit.lock.Held()) {
      // An empty Error means another process holds the lock, so the message names that holder;
      // otherwise taking the lock itself failed.
      ReportError(edit.lock.Error().empty()
                      ? BuildLockedText(edit.projectFile, edit.lock.HolderPid())
                      : "cannot lock " + BuildLockOf(edit.projectFile) + ": " + edit.lock.Error(),
                  err);
      return kExitFailure;
    }
  }
  // The project is read only after the lock is held, so it covers the whole read-change-save
  // sequence.
  return OpenProjectForCommand(command, args, *edit.workspace, err);
}

int SaveEdit(ProjectEdit& edit, std::ostream& err) {
  // An unmodified workspace is neither checked against the installed data folder nor written.
  if (!edit.workspace->Modified()) return kExitOk;
  // A non-empty refusal, judged from the project's folder and the installed data folder, stops the
  // save before anything is written.
  if (const std::string refusal = InstalledDataRefusal(ExtractFilePath(edit.projectFile), InstalledDataDir());
      !refusal.empty()) {
    ReportError(refusal, err);
    return kExitFailure;
  }
  try {
    // A VornelError from opening the AtomicFile or from SaveProject is reported and gives
    // kExitFailure.
    AtomicFile file(edit.projectFile);
    SaveProject(*edit.workspace, file);
  } catch (const VornelError& e) {
    ReportError(e.what(), err);
    return kExitFailure;
  }
  return kExitOk;
}

std::vector<TreeNode*> NodesOfFile(const Workspace& workspace, const std::string& path, bool (*kinds)(NodeKind)) {
  // The operand is resolved with an empty base, then compared with each node's text resolved by
  // the workspace, so both sides are in resolved form.
  const std::string file = ResolvePath({}, path);
  std::vector<TreeNode*> nodes;
  workspace.Tree().ForEachNode(kinds, [&](TreeNode* node) {
    if (workspace.ResolvedPath(node->Text()) == file) nodes.push_back(node);
  });
  return nodes;
}

void WriteEditJson(const ProjectEdit& edit, bool changed, const std::function<void(JsonWriter&)>& fill,
                   std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("project").String(edit.projectFile);
  json.Key("changed").Bool(changed);
  // A null fill leaves the object with only "project" and "changed".
  if (fill) fill(json);
  json.EndObject();
}

}  // namespace vornel
