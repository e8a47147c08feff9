/*
 * Implements the exclude and include commands through one routine; the only difference is the flag
 * passed to Workspace::SetExcluded. The project is opened for editing and every path is resolved
 * to excludable nodes. If any path resolves to none, an error is reported for each such path and
 * nothing is changed or saved. Otherwise the nodes are updated, the project is saved, and the
 * number of changed nodes is printed as text or JSON.
 */
#include "cli/edit_commands.h"

#include "cli/json_writer.h"
#include "cli/project_edit.h"
#include "text/error.h"

namespace vornel {

namespace {

constexpr Option kExcludeOptions[] = {kSettingsOption, kJsonOption};

int RunExclude(const Command& command, const EditArgs& args, bool excluded, std::ostream& out, std::ostream& err) {
  ProjectEdit edit;
  // Errors from opening the project stop the command with OpenForEdit's own code.
  if (const int code = OpenForEdit(command, args.project, edit, err); code != kExitOk) return code;
  Workspace& ws = *edit.workspace;
  std::vector<TreeNode*> nodes;
  bool unknown = false;
  for (const std::string& path : args.operands) {
    // One path can match several nodes, and all of them are collected.
    const std::vector<TreeNode*> found = NodesOfFile(ws, path, IsExcludableKind);
    if (found.empty()) {
      // A second lookup with IsFileKind decides the message: either the path is not in the project
      // at all, or it is a file of a kind that cannot be excluded.
      ReportError(FormatMessage(NodesOfFile(ws, path, IsFileKind).empty()
                                    ? "%s is not a file of the project"
                                    : "%s is no source or LLVM file; only those can be kept out of the build",
                                {path}),
                  err);
      unknown = true;
    }
    nodes.insert(nodes.end(), found.begin(), found.end());
  }
  // Every path is checked before anything changes, so one bad path leaves the project untouched.
  if (unknown) {
    ReportError("nothing changed", err);
    return kExitFailure;
  }
  const std::size_t changedNodes = ws.SetExcluded(nodes, excluded);
  // The modified state is read from the workspace before SaveEdit runs.
  const bool changed = ws.Modified();
  if (const int code = SaveEdit(edit, err); code != kExitOk) return code;
  if (args.project.json) {
    WriteEditJson(edit, changed, [&](JsonWriter& json) { json.Key("nodesChanged").Number(changedNodes); }, out);
  } else {
    // A count of exactly 1 takes the singular "file".
    out << (excluded ? "excluded " : "included ") << changedNodes << (changedNodes == 1 ? " file" : " files")
        << (excluded ? " from the build" : " in the build") << '\n';
  }
  return kExitOk;
}

int RunPair(const Command& command, bool excluded, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
  const auto parsed = ParseEditArgs(command, args, "no file given", err);
  // An empty parse result ends the command with kExitUsage.
  if (!parsed) return kExitUsage;
  // Help is answered before the project is opened.
  if (parsed->project.help) {
    WriteCommandHelp(command, out);
    return kExitOk;
  }
  return RunExclude(command, *parsed, excluded, out, err);
}

}  // namespace

const Command kExcludeCommand = {"exclude", "FILE.project PATH...",
                                 "Keep sources in a project but out of its build (options: --settings FILE, --json)",
                                 RunExcludeCommand, nullptr, kExcludeOptions};
const Command kIncludeCommand = {"include", "FILE.project PATH...",
                                 "Put excluded sources back into the build (options: --settings FILE, --json)",
                                 RunIncludeCommand, nullptr, kExcludeOptions};

int RunExcludeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunPair(kExcludeCommand, true, args, out, err);
}

int RunIncludeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunPair(kIncludeCommand, false, args, out, err);
}

}  // namespace vornel
