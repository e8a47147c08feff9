#pragma once

namespace vornel {

class TreeNode;
class Workspace;

// The commands of the "Project" menu and of a node's context menu.
enum class NodeCommand {
  AddCSource,
  AddAssmSource,
  AddExport,
  AddImport,
  AddBinary,
  CreateProcessFile,
  BuildOptions,
  MakePathsRelative,
  SaveProject,
  Remove,
  Rename,
  CopyPath,
  OpenFolder,
  OpenInEditor,
};

// Whether a command can act now: on the node (null: none selected) in the
// workspace's state. The one table of these rules; menus, context menus and
// keys all ask it.
bool CommandApplies(NodeCommand command, const Workspace& workspace, const TreeNode* node);

// Whether a node's context menu offers the command: the commands that act on
// that node (a category offers its own Add command, the root Save).
bool NodeMenuOffers(NodeCommand command, const TreeNode* node);

}  // namespace vornel
