#pragma once

namespace vornel {

class TreeNode;
class Workspace;

// The commands of the menus and of a node's context menu whose use depends
// on the project or the node.
enum class NodeCommand {
  AddCSource,
  AddAssmSource,
  AddExport,
  AddImport,
  AddBinary,
  // "Add folder...": the files of a kind below a folder (a file category's
  // context menu: its kind).
  AddFolder,
  ExcludeFromBuild,
  IncludeInBuild,
  CreateProcessFile,
  BuildOptions,
  MakePathsRelative,
  SaveProject,
  Remove,
  Rename,
  CopyPath,
  OpenFolder,
  OpenInEditor,
  OpenRecentProject,
  ClangCompileSelected,
  ClangCompileAll,
  AssemblerCompileSelected,
  AssemblerCompileAll,
  // "Convert selected": an LLVM file to its ASSM source.
  ConvertSelected,
  // "Clean": deletes what builds made.
  Clean,
  // F7: the compile command that fits the selected node.
  CompileCurrent,
  BuildAll,
  RebuildAll,
  StopBuild,
};

// What decides besides the workspace and the node.
struct CommandContext {
  bool building = false;  // a build is running
  bool runsGoing = false;  // runs of the compile commands going or waiting for their turn
};

// Whether a command can act now: on the node (null: none selected) in the
// workspace's state. The one table of these rules; menus, context menus and
// keys all ask it.
bool CommandApplies(NodeCommand command, const Workspace& workspace, const TreeNode* node,
                    CommandContext context = {});

// Whether a node's context menu offers the command: the commands that act on
// that node (a category offers its own Add command, the root Save, a source
// its own compile command).
bool NodeMenuOffers(NodeCommand command, const TreeNode* node);

}  // namespace vornel
