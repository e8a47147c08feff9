/*
 * Implements the remove command, which takes files out of a project. The arguments are parsed and
 * the project is opened under the build lock. A first pass checks every path and stops before any
 * change if one names no file of the project. A second pass removes each path's nodes, looking
 * them up again after each removal. The project is then saved, and either a count or a JSON list
 * of the texts found in the first pass is reported.
 */
#include "cli/edit_commands.h"

#include "cli/json_writer.h"
#include "cli/project_edit.h"
#include "project/removal.h"
#include "text/error.h"

namespace vornel {

namespace {

constexpr Option kRemoveOptions[] = {kSettingsOption, kJsonOption};

int RunRemove(const EditArgs& args, std::ostream& out, std::ostream& err) {
  ProjectEdit edit;
  if (const int code = OpenForEdit(kRemoveCommand, args.project, edit, err); code != kExitOk) return code;
  Workspace& ws = *edit.workspace;
  // Every path must name a file of the project before one is removed.
  std::vector<std::string> texts;
  bool unknown = false;
  for (const std::string& path : args.operands) {
    const std::vector<TreeNode*> nodes = NodesOfFile(ws, path, IsFileKind);
    // Every unknown path is reported before stopping, so one run shows all of them; nothing has
    // been removed or saved at that point.
    if (nodes.empty()) {
      ReportError(FormatMessage("%s is not a file of the project", {path}), err);
      unknown = true;
    }
    for (const TreeNode* node : nodes) texts.push_back(node->Text());
  }
  if (unknown) {
    ReportError("nothing removed", err);
    return kExitFailure;
  }
  // By path again after each removal: a removal renumbers and reselects nodes.
  std::size_t removed = 0;
  for (const std::string& path : args.operands) {
    // The lookup is repeated until the path names no node, so a path that matches two nodes is
    // removed twice and counted twice. A failed removal moves on to the next path.
    for (std::vector<TreeNode*> nodes; !(nodes = NodesOfFile(ws, path, IsFileKind)).empty();) {
      if (!RemoveFromProject(ws, nodes.front())) break;
      ++removed;
    }
  }
  // Modified() is read before SaveEdit, so "changed" describes this run's edits.
  const bool changed = ws.Modified();
  if (const int code = SaveEdit(edit, err); code != kExitOk) return code;
  if (args.project.json) {
    WriteEditJson(edit, changed, [&](JsonWriter& json) {
      json.Key("removed").BeginArray();
      for (const std::string& text : texts) json.String(text);
      json.EndArray();
    }, out);
  } else {
    // Prints "removed 1 file" or, for any other count, "removed N files".
    out << "removed " << removed << (removed == 1 ? " file" : " files") << " from the project\n";
  }
  return kExitOk;
}

}  // namespace

// No extra help writer is given, so --help shows only the usage, summary and the two options.
const Command kRemoveCommand = {"remove", "FILE.project PATH...",
                                "Take files out of a project, leaving them on disk (options: --settings FILE, --json)",
                                RunRemoveCommand, nullptr, kRemoveOptions};

int RunRemoveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseEditArgs(kRemoveCommand, args, "no file to remove given", err);
  if (!parsed) return kExitUsage;
  if (parsed->project.help) {
    WriteCommandHelp(kRemoveCommand, out);
    return kExitOk;
  }
  return RunRemove(*parsed, out, err);
}

}  // namespace vornel
