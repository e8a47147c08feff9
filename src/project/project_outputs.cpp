/*
 * Names every file a save or build writes, from the project folder and either the process name or
 * the opened project file's name. It also words the reasons a project may not be saved or built.
 * Paths built from the process name check it first and throw its refusal; ProjectFileForMessages
 * quotes the name instead, so it can name the file in any message.
 */
#include "project/project_outputs.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "project/workspace.h"
#include "text/error.h"

namespace vornel {

std::string QuotedValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes become \xNN, a newline \x0A; bytes from 0x80 up are copied as they are.
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      // Quote and backslash get a backslash, so the closing quote stays unambiguous.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out + '"';
}

std::optional<std::string> ProcessNameRefusal(const Workspace& workspace) {
  const std::string& name = workspace.Settings().processName;
  const std::optional<std::string> fault = NotAPlainFileName(name);
  if (!fault) return std::nullopt;
  return "Name= " + QuotedValue(name) + " cannot name a file: " + *fault;
}

std::optional<std::string> NoObjectRefusal(const Workspace& workspace) {
  if (workspace.Tree().CountKind(nkBinary) > 0) return std::nullopt;
  return std::string("the project has no binary object");
}

std::string InstalledDataRefusal(const std::string& projectDir, const std::string& dataDir) {
  if (dataDir.empty() || projectDir.empty()) return {};
  const std::optional<std::string> real = RealPath(projectDir);
  // Links are resolved first, and the given path is kept when that fails. The trailing delimiter
  // on both sides keeps the data folder /opt/data from matching /opt/data2/p.
  const std::string folder = IncludeTrailingDelimiter(real.value_or(projectDir));
  if (!folder.starts_with(IncludeTrailingDelimiter(dataDir))) return {};
  return FormatMessage("the project folder \"%s\" is part of the installed program (%s); copy the project to a "
                       "folder of your own first (cp -r)",
                       {projectDir, dataDir});
}

namespace {

std::string NamedAfterProcess(const Workspace& workspace, std::string_view ext) {
  if (const std::optional<std::string> refusal = ProcessNameRefusal(workspace)) throw VornelError(*refusal);
  return workspace.ProjectDir() + workspace.Settings().processName + std::string(ext);
}

}  // namespace

std::string BuiltProjectFile(const Workspace& workspace) {
  const std::string& opened = workspace.ProjectFile();
  if (opened.empty()) return NamedAfterProcess(workspace, kProjectFileExt);
  // A file that was read or written: its last part is a name in the project folder.
  return workspace.ProjectDir() + ExtractFileName(opened);
}

std::string ProjectFileForMessages(const Workspace& workspace) {
  // Goes to BuiltProjectFile only where it cannot throw: when a file was opened or the name is
  // accepted.
  if (!workspace.ProjectFile().empty() || !ProcessNameRefusal(workspace)) return BuiltProjectFile(workspace);
  return workspace.ProjectDir() + QuotedValue(workspace.Settings().processName) + kProjectFileExt;
}

std::string ProjectOutputPath(const Workspace& workspace, ProjectOutput output) {
  switch (output) {
    case ProjectOutput::kSavedProject: return NamedAfterProcess(workspace, kProjectFileExt);
    case ProjectOutput::kProcessFile: return NamedAfterProcess(workspace, ".process");
    // The lock and the state follow the opened project file. The log and the compile database
    // depend on no name and never throw.
    case ProjectOutput::kBuildLock: return BuildLockOf(BuiltProjectFile(workspace));
    case ProjectOutput::kBuildState: return BuiltProjectFile(workspace) + ".state";
    case ProjectOutput::kBuildLog: return workspace.ProjectDir() + "build.log";
    case ProjectOutput::kCompileDatabase: return workspace.ProjectDir() + "compile_commands.json";
  }
  return {};
}

std::string BuildLockOf(const std::string& projectFile) { return projectFile + ".lock"; }

}  // namespace vornel
