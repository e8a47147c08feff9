#include "project/command_rules.h"

#include "project/removal.h"
#include "project/workspace.h"

namespace vornel {

namespace {

bool IsSourceKind(NodeKind kind) { return kind == nkCSource || kind == nkLlvmFile || kind == nkAssmSource; }

// The category whose Add command a command is, or nkEmpty.
NodeKind AddCategory(NodeCommand command) {
  switch (command) {
    case NodeCommand::AddCSource: return nkCSources;
    case NodeCommand::AddAssmSource: return nkAssmSources;
    case NodeCommand::AddExport: return nkExports;
    case NodeCommand::AddImport: return nkImports;
    case NodeCommand::AddBinary: return nkBinaries;
    default: return nkEmpty;
  }
}

}  // namespace

bool CommandApplies(NodeCommand command, const Workspace& workspace, const TreeNode* node) {
  const bool hasProject = workspace.Tree().Count() > 0;
  switch (command) {
    case NodeCommand::AddCSource:
    case NodeCommand::AddAssmSource:
    case NodeCommand::AddExport:
    case NodeCommand::AddImport:
    case NodeCommand::AddBinary:
    case NodeCommand::BuildOptions:
    case NodeCommand::MakePathsRelative:
    case NodeCommand::SaveProject: return hasProject;
    case NodeCommand::CreateProcessFile: return workspace.Tree().CountKind(nkBinary) > 0;
    case NodeCommand::Remove: return IsRemovable(node);
    case NodeCommand::Rename: return node && node->Kind() != nkEmpty;
    case NodeCommand::CopyPath:
    case NodeCommand::OpenFolder: return node && IsFileKind(node->Kind());
    case NodeCommand::OpenInEditor: return node && IsSourceKind(node->Kind());
  }
  return false;
}

bool NodeMenuOffers(NodeCommand command, const TreeNode* node) {
  if (!node) return false;
  const NodeKind category = AddCategory(command);
  if (category != nkEmpty) return node->Kind() == category;
  switch (command) {
    case NodeCommand::SaveProject: return !node->Parent();
    case NodeCommand::CreateProcessFile:
    case NodeCommand::BuildOptions:
    case NodeCommand::MakePathsRelative: return false;  // the Project menu's own
    default: return true;  // the commands on a node: offered where they apply
  }
}

}  // namespace vornel
