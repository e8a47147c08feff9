#include "toolchain/tool_commands.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process_launcher.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/pending_entry.h"

namespace vornel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void Run(const ToolCommand& command, ToolLauncher& launcher, CompileResult& result) {
  const StartResult started = launcher.Start(command.program, command.args);
  if (!started.started) result.failures.push_back({command.commandLine, started.reason});
}

TreeNode* SelectedOfKind(const Workspace& workspace, NodeKind kind) {
  TreeNode* node = workspace.Tree().Selected();
  return node && node->Kind() == kind ? node : nullptr;
}

void CompileSource(Workspace& workspace, ToolLauncher& launcher, const TreeNode& source, CompileResult& result) {
  const ToolCommand command = CLangCommand(workspace, source.Text());
  result.caption = command.commandLine;
  Run(command, launcher, result);
  // Appended whether or not the tool started: the output may still appear.
  workspace.PendingList().push_back(CompilerPendingEntry(LlvmOutputPath(workspace, source.Text()), source.Tag()));
}

}  // namespace

RunMenuState RunItemClick(const Workspace& workspace) {
  RunMenuState state;
  const ProjectTree& tree = workspace.Tree();
  if (tree.Count() == 0) return state;
  const TreeNode* selected = tree.Selected();
  if (!workspace.CLangPath.empty() && !workspace.CLangParams.empty()) {
    state.clangCompileSelected = selected && selected->Kind() == nkCSource;
    state.clangCompileAll = tree.CountKind(nkCSource) > 0;
  }
  if (selected) {
    state.assemblerCompileSelected = selected->Kind() == nkAssmSource;
    state.assemblerCompileAll = selected->Kind() == nkAssmSources;
  }
  return state;
}

std::vector<std::string> SplitOptions(std::string_view options) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < options.size()) {
    while (i < options.size() && IsBlank(options[i])) ++i;
    const std::size_t start = i;
    while (i < options.size() && !IsBlank(options[i])) ++i;
    if (i > start) parts.emplace_back(options.substr(start, i - start));
  }
  return parts;
}

std::string LlvmOutputPath(const Workspace& workspace, const std::string& sourcePath) {
  return workspace.ProjectDir() + ChangeFileExt(ExtractFileName(sourcePath), ".llvm");
}

ToolCommand CLangCommand(const Workspace& workspace, const std::string& sourcePath) {
  const std::string output = LlvmOutputPath(workspace, sourcePath);
  ToolCommand command;
  command.program = workspace.CLangPath;
  command.args.push_back("-c");
  command.args.push_back(sourcePath);
  for (std::string& option : SplitOptions(workspace.CLangParams)) command.args.push_back(std::move(option));
  command.args.push_back(output);
  command.commandLine = workspace.CLangPath + " -c " + sourcePath + " " + workspace.CLangParams + " " + output;
  return command;
}

ToolCommand AssemblerCommand(const Workspace& workspace, const std::string& sourcePath) {
  return {workspace.AssmPath, {sourcePath}, workspace.AssmPath + " " + sourcePath};
}

std::string StartFailureMessage(const ToolStartFailure& failure) {
  return FormatMessage("Cannot start \"%s\": %s", {failure.commandLine, failure.reason});
}

CompileResult CLangcompileselectedClick(Workspace& workspace, ToolLauncher& launcher) {
  CompileResult result;
  if (const TreeNode* source = SelectedOfKind(workspace, nkCSource))
    CompileSource(workspace, launcher, *source, result);
  return result;
}

CompileResult CLangcompileallClick(Workspace& workspace, ToolLauncher& launcher) {
  CompileResult result;
  ProjectTree& tree = workspace.Tree();
  const int count = tree.Count();
  for (int i = 0; i < count; ++i) {
    TreeNode* node = tree.NodeAt(i);
    if (node->Kind() != nkCSource) continue;
    tree.Select(node);
    CompileSource(workspace, launcher, *node, result);
  }
  return result;
}

CompileResult AssemblercompileselectedClick(Workspace& workspace, ToolLauncher& launcher) {
  CompileResult result;
  const TreeNode* source = SelectedOfKind(workspace, nkAssmSource);
  if (!source) return result;
  const std::string logPath = ChangeFileExt(source->Text(), ".log");
  // An old log would be taken as this run's; a failed deletion leaves just that.
  if (FileExists(logPath)) (void)std::remove(logPath.c_str());
  Run(AssemblerCommand(workspace, source->Text()), launcher, result);
  workspace.PendingList().push_back(AssemblerPendingEntry(logPath));
  return result;
}

}  // namespace vornel
