/*
 * Decides which project commands can act now and which commands a node's context menu offers.
 * CommandApplies switches over every NodeCommand. Project-editing commands need a non-empty tree,
 * and node commands test the node's kind and exclusion. Every compile, build and clean command
 * goes to RunApplies, which refuses them all while a build runs and then checks the tool settings
 * and the tree's counts of source kinds. NodeMenuOffers ignores the workspace and decides only by
 * the node's kind and parent. Whether an offered command can act is left to CommandApplies.
 */
#include "project/command_rules.h"

#include "project/project_outputs.h"
#include "project/removal.h"
#include "project/workspace.h"

namespace vornel {

namespace {

// The kinds OpenInEditor accepts: single source files, not categories.
bool IsSourceKind(NodeKind kind) { return kind == nkCSource || kind == nkLlvmFile || kind == nkAssmSource; }

// The categories whose files "Add folder..." can take.
bool IsFolderCategory(NodeKind kind) {
  // Unlike the Add commands, this includes nkLlvmFiles, which has no Add command of its own in
  // AddCategory.
  return kind == nkCSources || kind == nkLlvmFiles || kind == nkAssmSources || kind == nkBinaries;
}

bool IsKind(const TreeNode* node, NodeKind kind) { return node && node->Kind() == kind; }

// The category whose Add command a command is, or nkEmpty.
NodeKind AddCategory(NodeCommand command) {
  switch (command) {
    case NodeCommand::AddCSource: return nkCSources;
    case NodeCommand::AddAssmSource: return nkAssmSources;
    case NodeCommand::AddExport: return nkExports;
    case NodeCommand::AddImport: return nkImports;
    case NodeCommand::AddBinary: return nkBinaries;
    // nkEmpty tells NodeMenuOffers that the command is not an Add command, so it falls through to
    // its own switch.
    default: return nkEmpty;
  }
}

// The compiler needs its path and its options; the assembler's path is asked for when it runs.
bool CanCompile(const Workspace& workspace) { return !workspace.Tools.CLangPath.empty() && !workspace.Tools.CLangParams.empty(); }

bool RunApplies(NodeCommand command, const Workspace& workspace, const TreeNode* node, CommandContext context) {
  const ProjectTree& tree = workspace.Tree();
  // A build's runs would be replaced halfway: every run command waits for its end.
  if (context.building) return false;
  switch (command) {
    case NodeCommand::ClangCompileSelected: return CanCompile(workspace) && IsKind(node, nkCSource);
    case NodeCommand::ClangCompileAll: return CanCompile(workspace) && tree.CountKind(nkCSource) > 0;
    case NodeCommand::AssemblerCompileSelected: return IsKind(node, nkAssmSource);
    case NodeCommand::AssemblerCompileAll: return tree.CountKind(nkAssmSource) > 0;
    // The converter's path is asked for when it runs, as the assembler's is.
    case NodeCommand::ConvertSelected: return IsKind(node, nkLlvmFile);
    // Clean waits for queued compile runs as well as for a build.
    case NodeCommand::Clean: return !context.runsGoing;
    case NodeCommand::CompileCurrent:
      if (!node) return false;
      switch (node->Kind()) {
        // CompileCurrent recurses into the command F7 stands for. For example, a selected
        // nkCSources node enables it only when the compiler path and options are set and the tree
        // holds at least one C source.
        case nkCSource: return RunApplies(NodeCommand::ClangCompileSelected, workspace, node, context);
        case nkCSources: return RunApplies(NodeCommand::ClangCompileAll, workspace, node, context);
        // This matches AssemblerCompileSelected, which is also true for an nkAssmSource node once
        // building has been ruled out above.
        case nkAssmSource: return true;
        case nkAssmSources: return RunApplies(NodeCommand::AssemblerCompileAll, workspace, node, context);
        default: return false;
      }
    case NodeCommand::BuildAll:
    // Like Clean, builds are refused while compile runs are going or queued.
    case NodeCommand::RebuildAll: return !context.runsGoing;
    default: return false;
  }
}

}  // namespace

bool CommandApplies(NodeCommand command, const Workspace& workspace, const TreeNode* node, CommandContext context) {
  // A project exists exactly when the tree has any node; an empty tree enables none of the Add,
  // save or run commands.
  const bool hasProject = workspace.Tree().Count() > 0;
  switch (command) {
    case NodeCommand::AddCSource:
    case NodeCommand::AddAssmSource:
    case NodeCommand::AddExport:
    case NodeCommand::AddImport:
    case NodeCommand::AddBinary:
    case NodeCommand::AddFolder:
    case NodeCommand::BuildOptions:
    case NodeCommand::MakePathsRelative:
    case NodeCommand::SaveProject: return hasProject;
    // This case does not test hasProject; it depends only on NoObjectRefusal finding nothing to
    // refuse.
    case NodeCommand::CreateProcessFile: return !NoObjectRefusal(workspace);
    case NodeCommand::Remove: return IsRemovable(node);
    // Exclude needs an excludable kind that is not yet excluded, and Include needs an excluded
    // node, so the two are never enabled together.
    case NodeCommand::ExcludeFromBuild: return node && IsExcludableKind(node->Kind()) && !node->Excluded();
    case NodeCommand::IncludeInBuild: return node && node->Excluded();
    case NodeCommand::Rename: return node && node->Kind() != nkEmpty;
    case NodeCommand::CopyPath:
    case NodeCommand::OpenFolder: return node && IsFileKind(node->Kind());
    case NodeCommand::OpenInEditor: return node && IsSourceKind(node->Kind());
    case NodeCommand::OpenRecentProject: return !workspace.RecentList().empty();
    // A build can be stopped whatever became of the project since it started.
    case NodeCommand::StopBuild: return context.building || context.runsGoing;
    case NodeCommand::ClangCompileSelected:
    case NodeCommand::ClangCompileAll:
    case NodeCommand::AssemblerCompileSelected:
    case NodeCommand::AssemblerCompileAll:
    case NodeCommand::ConvertSelected:
    case NodeCommand::Clean:
    case NodeCommand::CompileCurrent:
    case NodeCommand::BuildAll:
    // hasProject is tested first, so RunApplies runs only for a non-empty tree.
    case NodeCommand::RebuildAll: return hasProject && RunApplies(command, workspace, node, context);
  }
  // Every enumerator returns above, so this is reached only for a value outside the enumeration.
  return false;
}

bool NodeMenuOffers(NodeCommand command, const TreeNode* node) {
  if (!node) return false;
  const NodeKind category = AddCategory(command);
  // Each Add command is offered only on its own category node; for example, AddImport appears on
  // the nkImports node and nowhere else.
  if (category != nkEmpty) return node->Kind() == category;
  switch (command) {
    // Save is offered only on the node without a parent.
    case NodeCommand::SaveProject: return !node->Parent();
    case NodeCommand::AddFolder: return IsFolderCategory(node->Kind());
    case NodeCommand::ExcludeFromBuild:
    // Both are offered on every node; CommandApplies then enables only the one that fits its
    // exclusion state.
    case NodeCommand::IncludeInBuild: return true;
    case NodeCommand::ClangCompileSelected: return node->Kind() == nkCSource;
    case NodeCommand::AssemblerCompileSelected: return node->Kind() == nkAssmSource;
    case NodeCommand::ConvertSelected: return node->Kind() == nkLlvmFile;
    case NodeCommand::Remove:
    case NodeCommand::Rename:
    case NodeCommand::CopyPath:
    case NodeCommand::OpenFolder:
    case NodeCommand::OpenInEditor: return true;  // the commands on a node: offered where they apply
    default: return false;  // the menus' own
  }
}

}  // namespace vornel
