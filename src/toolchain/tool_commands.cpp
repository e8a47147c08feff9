/*
 * Turns workspace settings into tool command lines and run requests. Option texts from the
 * settings, the project and a chosen configuration are split into words and placed among fixed
 * arguments. A path that starts with '-' gets a "./" prefix, so a tool does not read it as an
 * option. CLangCommands caches the split options per configuration, so a build that compiles many
 * sources splits each text once. CompileRequests maps a tree command and the current selection to
 * requests, and the Click handlers pass those to ToolRuns and return the run ids.
 */
#include "toolchain/tool_commands.h"

#include "formats/project_file.h"
#include "platform/paths.h"
#include "project/workspace.h"
#include "text/shell_words.h"
#include "toolchain/output_paths.h"
#include "toolchain/tool_runs.h"

namespace vornel {

namespace {

// Only space and tab separate words; any other character, a newline included, stays inside a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Null when nothing is selected or the selection is of another kind, so the callers queue nothing
// in that case.
TreeNode* SelectedOfKind(const Workspace& workspace, NodeKind kind) {
  TreeNode* node = workspace.Tree().Selected();
  return node && node->Kind() == kind ? node : nullptr;
}


void RequestSelected(Workspace& workspace, NodeKind kind, std::vector<RunRequest>& requests) {
  if (const TreeNode* source = SelectedOfKind(workspace, kind)) requests.push_back({kind, source->Text(), source->Tag()});
}

// Selects each node in turn while queueing it, so the last node of the kind is left selected.
void RequestAll(Workspace& workspace, NodeKind kind, std::vector<RunRequest>& requests) {
  ProjectTree& tree = workspace.Tree();
  for (TreeNode* node : tree.NodesOfKind(kind)) {
    tree.Select(node);
    requests.push_back({kind, node->Text(), node->Tag()});
  }
}

// One run per request, with ids in request order; an empty request list starts nothing and returns
// no ids.
std::vector<int> StartAll(Workspace& workspace, ToolRuns& runs, NodeCommand command) {
  std::vector<int> ids;
  for (const RunRequest& request : CompileRequests(workspace, command))
    ids.push_back(runs.Start(RunKindOf(request.kind), request.source, request.tag, false, false, {}, request.madeFrom).id);
  return ids;
}

}  // namespace

// No quoting is honoured. Example: " -a  -b\t" gives ["-a", "-b"], and blank or empty text gives
// no words.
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

// Drops one trailing separator but keeps a lone one, which is why size must exceed 1. With no
// project folder, the working directory is used.
std::string ToolFolder(const Workspace& workspace) {
  std::string folder = workspace.ProjectDir();
  if (folder.empty()) return WorkingDir();
  if (folder.size() > 1 && folder.back() == kPathDelim) folder.pop_back();
  return folder;
}

std::string LlvmOutputPath(const Workspace& workspace, const std::string& sourcePath) {
  return OutputBase(workspace, sourcePath) + ".llvm";
}

// Example: "-x.c" becomes "./-x.c". An empty path stays empty.
std::string PathArgument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// Example: "out/a.llvm" gives "out/a.llvm.d".
std::string DependencyFilePath(const std::string& outputPath) { return outputPath + ".d"; }

// Texts are added in a fixed order: settings, then project, then configuration. The first split
// error stops the rest and leaves no words, only the error.
CompileOptionWords CompileOptions(const Workspace& workspace, int configIndex) {
  CompileOptionWords result;
  const std::string settingsFile =
      workspace.SettingsFile.empty() ? std::string("the settings file") : workspace.SettingsFile;
  const std::string projectFile = ProjectFileForMessages(workspace);
  // Each text is split on its own, so an error names the one that holds it.
  const auto add = [&result](std::string_view text, const std::string& where) {
    if (!result.error.empty()) return false;
    ShellWords split = SplitShellWords(text);
    if (!split.error.empty()) {
      result.error = "cannot split " + where + ": " + split.error;
      // Words from texts already added are dropped too, so a command never runs with part of its
      // options.
      result.words.clear();
      return false;
    }
    for (std::string& word : split.words) result.words.push_back(std::move(word));
    return true;
  };
  if (add(workspace.Tools.CLangParams, "the compiler options (\"CLang command line options\" in Settings > Settings, "
                                       "[Pathes] CLang parameters in " + settingsFile + ")")) {
    // The output option comes last, before the output, whatever follows the settings.
    if (!result.words.empty() && result.words.back() == "-o") result.words.pop_back();
  }
  add(workspace.Options().compilerOptions,
      "the project's compiler options ([Build options] Compiler options in " + projectFile + ")");
  const auto& configs = workspace.CodeConfigList();
  // A negative index, or one past the configuration list, adds no configuration options.
  if (configIndex >= 0 && static_cast<std::size_t>(configIndex) < configs.size()) {
    const std::string& config = configs[static_cast<std::size_t>(configIndex)];
    add(workspace.Options().ForConfig(config), "the compiler options of " + config + " ([Build options] Compiler options " +
                                                   config + " in " + projectFile + ")");
  }
  return result;
}

ToolCommand CLangCommand(const Workspace& workspace, const std::string& sourcePath, bool dependencyFile,
                         int configIndex) {
  return CLangCommands(workspace, dependencyFile).For(sourcePath, configIndex);
}

// The compiler and launcher programs are resolved once for every command this object makes.
CLangCommands::CLangCommands(const Workspace& workspace, bool dependencyFile)
    : m_ws(workspace), m_dependencyFile(dependencyFile), m_compiler(workspace.ToolProgram(workspace.Tools.CLangPath)) {
  if (!workspace.Tools.CLangLauncher.empty()) m_launcher = workspace.ToolProgram(workspace.Tools.CLangLauncher);
}

// The output path is derived from the source as stored, while the command itself takes the
// resolved source.
ToolCommand CLangCommands::For(const std::string& sourcePath, int configIndex) {
  return For(m_ws.ResolvedPath(sourcePath), LlvmOutputPath(m_ws, sourcePath), configIndex);
}

ToolCommand CLangCommands::For(const std::string& resolvedSource, const std::string& llvmPath, int configIndex) {
  // Options are split on first use of each configIndex and kept for the life of this object, so
  // later changes to the workspace's option texts are not seen by it.
  auto options = m_options.find(configIndex);
  if (options == m_options.end()) options = m_options.emplace(configIndex, CompileOptions(m_ws, configIndex)).first;
  ToolCommand command;
  // On an error the arguments are still built, with no option words, and the caller sees the
  // error.
  command.error = options->second.error;
  std::vector<std::string>& args = command.args;
  // The fixed arguments number at most 8: compiler, -c, source, -MMD, -MF, dependency file, -o and
  // output.
  args.reserve(options->second.words.size() + 8);
  if (m_launcher.empty()) {
    command.program = m_compiler;
  } else {
    // The launcher runs the compiler: the compiler is its first argument.
    command.program = m_launcher;
    command.launched = true;
    args.push_back(m_compiler);
  }
  // Resulting order: [compiler] -c source options [-MMD -MF source.llvm.d] -o source.llvm.
  args.emplace_back("-c");
  args.push_back(PathArgument(resolvedSource));
  args.insert(args.end(), options->second.words.begin(), options->second.words.end());
  if (m_dependencyFile) {
    args.emplace_back("-MMD");
    args.emplace_back("-MF");
    args.push_back(PathArgument(DependencyFilePath(llvmPath)));
  }
  args.emplace_back("-o");
  args.push_back(PathArgument(llvmPath));
  // The command line: the program and its arguments, one blank apart.
  std::size_t size = command.program.size();
  for (const std::string& arg : args) size += 1 + arg.size();
  command.commandLine.reserve(size);
  command.commandLine = command.program;
  for (const std::string& arg : args) (command.commandLine += ' ') += arg;
  return command;
}

// The assembler gets no options, only the resolved source, and its command line is the two joined
// by one blank.
ToolCommand AssemblerCommand(const Workspace& workspace, const std::string& sourcePath) {
  const std::string source = PathArgument(workspace.ResolvedPath(sourcePath));
  const std::string assembler = workspace.ToolProgram(workspace.Tools.AssmPath);
  return {assembler, {source}, assembler + " " + source, false, {}};
}

namespace {

// The arguments are joined with one blank and no quoting, so an argument that holds blanks appears
// unquoted in commandLine.
ToolCommand Joined(std::string program, std::vector<std::string> args) {
  ToolCommand command;
  command.program = std::move(program);
  command.args = std::move(args);
  command.commandLine = command.program;
  for (const std::string& arg : command.args) (command.commandLine += ' ') += arg;
  return command;
}

}  // namespace

// Arguments come in this order: options, the LLVM file, -o, the ASSM path. The option texts are
// split as CompileOptions does, but on an error every option word is dropped, while input and
// output are still appended.
ToolCommand ConverterCommand(const Workspace& workspace, const std::string& llvmPath, const std::string& asmPath,
                             int configIndex) {
  std::vector<std::string> args;
  std::string error;
  const std::string settingsFile =
      workspace.SettingsFile.empty() ? std::string("the settings file") : workspace.SettingsFile;
  const std::string projectFile = ProjectFileForMessages(workspace);
  // Split as the compiler's options are; an error names the text that holds it.
  const auto add = [&](std::string_view text, const std::string& where) {
    if (!error.empty()) return;
    ShellWords split = SplitShellWords(text);
    if (!split.error.empty()) {
      error = "cannot split " + where + ": " + split.error;
      return;
    }
    for (std::string& word : split.words) args.push_back(std::move(word));
  };
  add(workspace.Tools.Llvm2AsmParams,
      "the converter options (\"LLVM to ASSM parameters\" in Settings > Settings, [Pathes] llvm2asm parameters in " +
          settingsFile + ")");
  const ProjectOptions& project = workspace.Options();
  add(project.converterOptions, "the project's converter options ([Build options] Converter options in " + projectFile + ")");
  const auto& configs = workspace.CodeConfigList();
  if (configIndex >= 0 && static_cast<std::size_t>(configIndex) < configs.size()) {
    const std::string& config = configs[static_cast<std::size_t>(configIndex)];
    add(project.ConverterForConfig(config), "the converter options of " + config +
                                                " ([Build options] Converter options " + config + " in " + projectFile +
                                                ")");
  }
  // Clears the words of texts split before the failing one as well, leaving only input and output.
  if (!error.empty()) args.clear();
  args.push_back(PathArgument(llvmPath));
  args.emplace_back("-o");
  args.push_back(PathArgument(asmPath));
  ToolCommand command = Joined(workspace.ToolProgram(workspace.Tools.Llvm2AsmPath), std::move(args));
  command.error = std::move(error);
  return command;
}

// Empty when a converter path is set; otherwise, text naming the setting and file to fill in.
std::string MissingConverterText(const Workspace& workspace) {
  if (!workspace.Tools.Llvm2AsmPath.empty()) return {};
  const std::string file = workspace.SettingsFile.empty() ? std::string("the settings file") : workspace.SettingsFile;
  return "no LLVM to ASSM converter is set (\"LLVM to ASSM path\" in Settings > Settings, [Pathes] llvm2asm in " +
         file + ")";
}

std::vector<int> ConvertselectedClick(Workspace& workspace, ToolRuns& runs) {
  return StartAll(workspace, runs, NodeCommand::ConvertSelected);
}

// compiler picks between the CLang path and the assembler path; the result is empty when the
// chosen one is set.
std::string MissingToolText(const Workspace& workspace, bool compiler) {
  if (!(compiler ? workspace.Tools.CLangPath : workspace.Tools.AssmPath).empty()) return {};
  const std::string file = workspace.SettingsFile.empty() ? std::string("the settings file") : workspace.SettingsFile;
  return compiler ? "no C compiler is set (\"CLang path\" in Settings > Settings, [Pathes] CLang in " + file + ")"
                  : "no assembler is set (\"Assembler path\" in Settings > Settings, [Pathes] Assembler in " + file + ")";
}

// The log lies beside the resolved source, e.g. "dir/a.asm" gives "dir/a.log".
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
        // Skips the letter just replaced, so "%%f" keeps its first '%' and expands the rest.
        ++i;
      } else {
        expanded += word[i];
      }
    }
    word = std::move(expanded);
  }
  // With no "%f", the file is appended as the last word.
  if (!hasFile) words.push_back(file);
  return words;
}

// Any kind other than a C source or an LLVM file maps to an assembler run.
RunKind RunKindOf(NodeKind kind) {
  return kind == nkCSource ? RunKind::Compile : kind == nkLlvmFile ? RunKind::Convert : RunKind::Assemble;
}

// Only ConvertSelected passes the node's MadeFrom. CompileCurrent re-dispatches by the selection's
// kind: a single source kind compiles the selection, a category compiles all of its kind, and any
// other kind gives no request.
std::vector<RunRequest> CompileRequests(Workspace& workspace, NodeCommand command) {
  std::vector<RunRequest> requests;
  switch (command) {
    case NodeCommand::ClangCompileSelected: RequestSelected(workspace, nkCSource, requests); break;
    case NodeCommand::ClangCompileAll: RequestAll(workspace, nkCSource, requests); break;
    case NodeCommand::AssemblerCompileSelected: RequestSelected(workspace, nkAssmSource, requests); break;
    case NodeCommand::AssemblerCompileAll: RequestAll(workspace, nkAssmSource, requests); break;
    case NodeCommand::ConvertSelected:
      if (const TreeNode* llvm = SelectedOfKind(workspace, nkLlvmFile))
        requests.push_back({nkLlvmFile, llvm->Text(), llvm->Tag(), llvm->MadeFrom()});
      break;
    case NodeCommand::CompileCurrent:
      if (const TreeNode* selected = workspace.Tree().Selected()) {
        switch (selected->Kind()) {
          case nkCSource: return CompileRequests(workspace, NodeCommand::ClangCompileSelected);
          case nkCSources: return CompileRequests(workspace, NodeCommand::ClangCompileAll);
          case nkAssmSource: return CompileRequests(workspace, NodeCommand::AssemblerCompileSelected);
          case nkAssmSources: return CompileRequests(workspace, NodeCommand::AssemblerCompileAll);
          default: break;
        }
      }
      break;
    default: break;
  }
  return requests;
}

// Each Click handler starts what its command requests and returns the run ids; when nothing is
// requested the list is empty.
std::vector<int> CLangcompileselectedClick(Workspace& workspace, ToolRuns& runs) {
  return StartAll(workspace, runs, NodeCommand::ClangCompileSelected);
}

std::vector<int> CLangcompileallClick(Workspace& workspace, ToolRuns& runs) {
  return StartAll(workspace, runs, NodeCommand::ClangCompileAll);
}

std::vector<int> AssemblercompileselectedClick(Workspace& workspace, ToolRuns& runs) {
  return StartAll(workspace, runs, NodeCommand::AssemblerCompileSelected);
}

std::vector<int> AssemblercompileallClick(Workspace& workspace, ToolRuns& runs) {
  return StartAll(workspace, runs, NodeCommand::AssemblerCompileAll);
}

std::vector<int> CompileCurrentClick(Workspace& workspace, ToolRuns& runs) {
  return StartAll(workspace, runs, NodeCommand::CompileCurrent);
}

}  // namespace vornel
