#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornel {

class Workspace;

inline constexpr const char* kProjectFileExt = ".project";

// The files a build or a save of a project writes.
enum class ProjectOutput {
  kSavedProject,     // NAME.project, what "Save project" writes
  kProcessFile,      // NAME.process
  kBuildLock,        // beside the opened project file: PROJECT.lock
  kBuildState,       // beside the opened project file: PROJECT.state
  kBuildLog,         // the window's build.log
  kCompileDatabase,  // compile_commands.json
};

// The one place where each of them is named, always inside the project
// folder. NAME is the process name (the project file's Name=); the lock and
// the state belong to the project file that was opened, so two project files
// with one Name= never share them (a project not yet saved takes NAME.project).
// Throws VornelError when the name it is made of is not a plain file name.
std::string ProjectOutputPath(const Workspace& workspace, ProjectOutput output);

// The project file that the lock and the state belong to: the one opened or
// last saved, NAME.project for a project not yet on disk. Throws as above.
std::string BuiltProjectFile(const Workspace& workspace);

// The lock of a project file given by its path, for commands that lock
// before they open it.
std::string BuildLockOf(const std::string& projectFile);

// The project file as messages name it: BuiltProjectFile, or for a process
// name that is refused the project folder with that name quoted. Never throws.
std::string ProjectFileForMessages(const Workspace& workspace);

// Why the process name cannot name the project's files ("Name= "../x" cannot
// name a file: it holds a path separator"); none when it can.
std::optional<std::string> ProcessNameRefusal(const Workspace& workspace);

// Why no process file is written (none when one is): a project without a
// binary object has none, as the window offers no "Create process file" then
// and its build writes none; vornel build and make keep the same rule.
std::optional<std::string> NoObjectRefusal(const Workspace& workspace);

// Why a project may not be built or changed where it lies ("" when it may):
// inside dataDir, the installed program's own data (its sample), where even
// root must not write; the user copies it first. dataDir empty: not installed.
std::string InstalledDataRefusal(const std::string& projectDir, const std::string& dataDir);

// A key's value as a message quotes it: control bytes as \xNN, so a NUL shows.
std::string QuotedValue(std::string_view value);

}  // namespace vornel
