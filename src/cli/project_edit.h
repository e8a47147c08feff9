#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/project_command.h"
#include "platform/build_lock.h"
#include "project/workspace.h"

namespace vornel {

// The arguments of a command that changes a project: the project file first,
// then the paths or settings it works on (at least one).
struct EditArgs {
  ProjectCommandArgs project;
  std::vector<std::string> operands;
};

// Reads them; a usage problem is written to err with the command's usage and
// gives nullopt (exit kExitUsage). With --help, project.help is set.
std::optional<EditArgs> ParseEditArgs(const Command& command, const std::vector<std::string>& args,
                                      std::string_view missingOperand, std::ostream& err);

// A project opened to be changed as the window changes it. The build lock is
// held from before the project is read until the edit is gone, so no build
// reads a half-made change and no two edits lose each other's work.
struct ProjectEdit {
  std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>();
  BuildLock lock;
  std::string projectFile;  // as a whole path
};

// Takes the lock and opens the project as OpenProjectForCommand does. Returns
// kExitOk, or the exit code with the message on err.
int OpenForEdit(const Command& command, const ProjectCommandArgs& args, ProjectEdit& edit, std::ostream& err);

// Saves the project into its file as "Save project" writes it, when anything
// changed. Returns kExitOk, or kExitFailure with the message on err.
int SaveEdit(ProjectEdit& edit, std::ostream& err);

// The file nodes of kinds that kinds accepts whose file is the one path names
// (a path from the working folder, as a shell gives it), in tree order.
std::vector<TreeNode*> NodesOfFile(const Workspace& workspace, const std::string& path, bool (*kinds)(NodeKind));

// {"project": ..., "changed": ...} and what fill adds, as one JSON object.
class JsonWriter;
void WriteEditJson(const ProjectEdit& edit, bool changed, const std::function<void(JsonWriter&)>& fill,
                   std::ostream& out);

}  // namespace vornel
