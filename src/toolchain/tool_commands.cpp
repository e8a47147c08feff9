#include "toolchain/tool_commands.h"

#include "platform/paths.h"
#include "project/workspace.h"
#include "toolchain/output_paths.h"
#include "toolchain/tool_runs.h"

namespace vornel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

TreeNode* SelectedOfKind(const Workspace& workspace, NodeKind kind) {
  TreeNode* node = workspace.Tree().Selected();
  return node && node->Kind() == kind ? node : nullptr;
}

RunKind KindOfSource(NodeKind kind) { return kind == nkCSource ? RunKind::Compile : RunKind::Assemble; }

std::vector<int> RunSelected(Workspace& workspace, ToolRuns& runs, NodeKind kind) {
  const TreeNode* source = SelectedOfKind(workspace, kind);
  if (!source) return {};
  return {runs.Start(KindOfSource(kind), source->Text(), source->Tag()).id};
}

std::vector<int> RunAll(Workspace& workspace, ToolRuns& runs, NodeKind kind) {
  std::vector<int> ids;
  ProjectTree& tree = workspace.Tree();
  for (TreeNode* node : tree.NodesOfKind(kind)) {
    tree.Select(node);
    ids.push_back(runs.Start(KindOfSource(kind), node->Text(), node->Tag()).id);
  }
  return ids;
}

}  // namespace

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
  return OutputBase(workspace, sourcePath) + ".llvm";
}

std::string PathArgument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

std::string DependencyFilePath(const std::string& outputPath) { return outputPath + ".d"; }

std::vector<std::string> CompileOptions(const Workspace& workspace, int configIndex) {
  std::vector<std::string> options = SplitOptions(workspace.Options().compilerOptions);
  const auto& configs = workspace.CodeConfigList();
  if (configIndex >= 0 && static_cast<std::size_t>(configIndex) < configs.size()) {
    for (std::string& option : SplitOptions(workspace.Options().ForConfig(configs[static_cast<std::size_t>(configIndex)])))
      options.push_back(std::move(option));
  }
  std::vector<std::string> settings = SplitOptions(workspace.Tools.CLangParams);
  const bool endsWithOutput = !settings.empty() && settings.back() == "-o";
  for (std::string& option : settings) options.push_back(std::move(option));
  // Options that name no output option would give the output path to the
  // last option instead, or make it one more input.
  if (!endsWithOutput) options.emplace_back("-o");
  return options;
}

ToolCommand CLangCommand(const Workspace& workspace, const std::string& sourcePath, bool dependencyFile,
                         int configIndex) {
  return CLangCommands(workspace, dependencyFile).For(sourcePath, configIndex);
}

CLangCommands::CLangCommands(const Workspace& workspace, bool dependencyFile)
    : m_ws(workspace), m_dependencyFile(dependencyFile), m_compiler(workspace.ToolProgram(workspace.Tools.CLangPath)) {
  if (!workspace.Tools.CLangLauncher.empty()) m_launcher = workspace.ToolProgram(workspace.Tools.CLangLauncher);
}

ToolCommand CLangCommands::For(const std::string& sourcePath, int configIndex) {
  return For(m_ws.ResolvedPath(sourcePath), LlvmOutputPath(m_ws, sourcePath), configIndex);
}

ToolCommand CLangCommands::For(const std::string& resolvedSource, const std::string& llvmPath, int configIndex) {
  auto options = m_options.find(configIndex);
  if (options == m_options.end()) options = m_options.emplace(configIndex, CompileOptions(m_ws, configIndex)).first;
  ToolCommand command;
  std::vector<std::string>& args = command.args;
  args.reserve(options->second.size() + 7);
  if (m_launcher.empty()) {
    command.program = m_compiler;
  } else {
    // The launcher runs the compiler: the compiler is its first argument.
    command.program = m_launcher;
    command.launched = true;
    args.push_back(m_compiler);
  }
  args.emplace_back("-c");
  args.push_back(PathArgument(resolvedSource));
  if (m_dependencyFile) {
    args.emplace_back("-MMD");
    args.emplace_back("-MF");
    args.push_back(PathArgument(DependencyFilePath(llvmPath)));
  }
  args.insert(args.end(), options->second.begin(), options->second.end());
  args.push_back(PathArgument(llvmPath));
  // The command line: the program and its arguments, one blank apart.
  std::size_t size = command.program.size();
  for (const std::string& arg : args) size += 1 + arg.size();
  command.commandLine.reserve(size);
  command.commandLine = command.program;
  for (const std::string& arg : args) (command.commandLine += ' ') += arg;
  return command;
}

ToolCommand AssemblerCommand(const Workspace& workspace, const std::string& sourcePath) {
  const std::string source = PathArgument(workspace.ResolvedPath(sourcePath));
  const std::string assembler = workspace.ToolProgram(workspace.Tools.AssmPath);
  return {assembler, {source}, assembler + " " + source};
}

namespace {

ToolCommand Joined(std::string program, std::vector<std::string> args) {
  ToolCommand command{std::move(program), std::move(args), {}};
  command.commandLine = command.program;
  for (const std::string& arg : command.args) (command.commandLine += ' ') += arg;
  return command;
}

}  // namespace

ToolCommand ConverterCommand(const Workspace& workspace, const std::string& llvmPath, const std::string& asmPath,
                             int configIndex) {
  std::vector<std::string> args = SplitOptions(workspace.Tools.Llvm2AsmParams);
  const ProjectOptions& project = workspace.Options();
  for (std::string& option : SplitOptions(project.converterOptions)) args.push_back(std::move(option));
  const auto& configs = workspace.CodeConfigList();
  if (configIndex >= 0 && static_cast<std::size_t>(configIndex) < configs.size()) {
    for (std::string& option :
         SplitOptions(project.ConverterForConfig(configs[static_cast<std::size_t>(configIndex)])))
      args.push_back(std::move(option));
  }
  args.push_back(PathArgument(llvmPath));
  args.emplace_back("-o");
  args.push_back(PathArgument(asmPath));
  return Joined(workspace.ToolProgram(workspace.Tools.Llvm2AsmPath), std::move(args));
}

std::string MissingConverterText(const Workspace& workspace) {
  if (!workspace.Tools.Llvm2AsmPath.empty()) return {};
  const std::string file = workspace.SettingsFile.empty() ? std::string("the settings file") : workspace.SettingsFile;
  return "no LLVM to ASSM converter is set (\"LLVM to ASSM path\" in Settings > Settings, [Pathes] llvm2asm in " +
         file + ")";
}

std::vector<int> ConvertselectedClick(Workspace& workspace, ToolRuns& runs) {
  const TreeNode* llvm = SelectedOfKind(workspace, nkLlvmFile);
  if (!llvm) return {};
  return {runs.Start(RunKind::Convert, llvm->Text(), llvm->Tag(), false, llvm->MadeFrom()).id};
}

std::string MissingToolText(const Workspace& workspace, bool compiler) {
  if (!(compiler ? workspace.Tools.CLangPath : workspace.Tools.AssmPath).empty()) return {};
  const std::string file = workspace.SettingsFile.empty() ? std::string("the settings file") : workspace.SettingsFile;
  return compiler ? "no C compiler is set (\"CLang path\" in Settings > Settings, [Pathes] CLang in " + file + ")"
                  : "no assembler is set (\"Assembler path\" in Settings > Settings, [Pathes] Assembler in " + file + ")";
}

std::string AssemblerLogPath(const Workspace& workspace, const std::string& sourcePath) {
  return ChangeFileExt(workspace.ResolvedPath(sourcePath), ".log");
}

std::vector<std::string> EditorCommandArgs(std::string_view command, const std::string& file, int line) {
  std::vector<std::string> words = SplitOptions(command);
  if (words.empty()) return words;
  bool hasFile = false;
  for (std::string& word : words) {
    std::string expanded;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 'f' || word[i + 1] == 'l')) {
        hasFile = hasFile || word[i + 1] == 'f';
        expanded += word[i + 1] == 'f' ? file : std::to_string(line);
        ++i;
      } else {
        expanded += word[i];
      }
    }
    word = std::move(expanded);
  }
  if (!hasFile) words.push_back(file);
  return words;
}

std::vector<int> CLangcompileselectedClick(Workspace& workspace, ToolRuns& runs) {
  return RunSelected(workspace, runs, nkCSource);
}

std::vector<int> CLangcompileallClick(Workspace& workspace, ToolRuns& runs) { return RunAll(workspace, runs, nkCSource); }

std::vector<int> AssemblercompileselectedClick(Workspace& workspace, ToolRuns& runs) {
  return RunSelected(workspace, runs, nkAssmSource);
}

std::vector<int> AssemblercompileallClick(Workspace& workspace, ToolRuns& runs) {
  return RunAll(workspace, runs, nkAssmSource);
}

std::vector<int> CompileCurrentClick(Workspace& workspace, ToolRuns& runs) {
  const TreeNode* selected = workspace.Tree().Selected();
  if (!selected) return {};
  switch (selected->Kind()) {
    case nkCSource: return CLangcompileselectedClick(workspace, runs);
    case nkCSources: return CLangcompileallClick(workspace, runs);
    case nkAssmSource: return AssemblercompileselectedClick(workspace, runs);
    case nkAssmSources: return AssemblercompileallClick(workspace, runs);
    default: return {};
  }
}

}  // namespace vornel
