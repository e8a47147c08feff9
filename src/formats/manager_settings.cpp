/*
 * Loads and saves the manager's settings profile: instruction-set files, tool paths and options,
 * window position and layout, and recent projects. ReadManagerSettings fills the Workspace and a
 * WindowPlacement from the sections "Instruction sets", "Pathes", "Position" and "Projects".
 * WriteManagerSettings loads the existing file, lets WriteAll set the same keys in the
 * ProfileFile, and commits once. Numbered keys are read from 0 upward until the first empty value,
 * and the writer lays them out from 0 without gaps to match.
 */
#include "formats/manager_settings.h"

#include <algorithm>

#include "formats/instruction_sets.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "project/workspace.h"
#include "text/error.h"

namespace vornel {

namespace {

constexpr const char* kInstructionSets = "Instruction sets";
constexpr const char* kPathes = "Pathes";
constexpr const char* kPosition = "Position";
constexpr const char* kProjects = "Projects";

// Keys are numbered from zero: "SET0" to "SET31", and "Project 0", "Project 1" and so on.
std::string SetKey(int n) { return "SET" + std::to_string(n); }
std::string ProjectKey(std::size_t n) { return "Project " + std::to_string(n); }

// Paths and options go in as ProtectedValue, so blank ends and enclosing quotes survive.
void WriteAll(ProfileFile& file, Workspace& workspace, const WindowPlacement& placement) {
  const std::vector<std::string>& isets = workspace.ISetList();
  // All 32 SET keys are written, empty past the end of the list. A shorter list therefore clears
  // leftover keys, and the reader's stop at the first empty value finds the same list.
  for (int n = 0; n < kMaxInstructionSetFiles; ++n) {
    const auto index = static_cast<std::size_t>(n);
    file.WriteString(kInstructionSets, SetKey(n),
                     index < isets.size() ? ProtectedValue(isets[index]) : std::string());
  }

  file.WriteString(kPathes, "CLang", ProtectedValue(workspace.Tools.CLangPath));
  file.WriteString(kPathes, "CLang parameters", ProtectedValue(workspace.Tools.CLangParams));
  file.WriteString(kPathes, "llvm2asm", ProtectedValue(workspace.Tools.Llvm2AsmPath));
  file.WriteString(kPathes, "Assembler", ProtectedValue(workspace.Tools.AssmPath));
  // Keys added later are written once set, so files of users who never set
  // them stay as they were.
  const auto writeOnceSet = [&file](const char* key, const std::string& value) {
    // A default of "\n" tells an absent key from an empty one. A value is written when it is set,
    // or when the key already exists, so clearing a setting overwrites its old value.
    if (!value.empty() || file.ReadString(kPathes, key, "\n") != "\n") file.WriteString(kPathes, key, ProtectedValue(value));
  };
  writeOnceSet("llvm2asm parameters", workspace.Tools.Llvm2AsmParams);
  writeOnceSet("Editor command", workspace.Tools.EditorCommand);
  writeOnceSet("Compiler launcher", workspace.Tools.CLangLauncher);
  // A count of 0 or less is written as empty, which reads back as the default 0.
  const auto countText = [](int n) { return n > 0 ? std::to_string(n) : std::string(); };
  writeOnceSet("Parallel runs", countText(workspace.Tools.ParallelRuns));
  writeOnceSet("Run time limit", countText(workspace.Tools.RunTimeLimit));
  writeOnceSet("Allow missing objects", workspace.Tools.AllowMissingObjects ? "1" : "");
  writeOnceSet("Keep going", workspace.Tools.KeepGoing ? "1" : "");
  writeOnceSet("Show commands", workspace.Tools.ShowCommands ? "1" : "");

  file.WriteString(kPosition, "Left", std::to_string(placement.left));
  file.WriteString(kPosition, "Top", std::to_string(placement.top));
  file.WriteString(kPosition, "Width", std::to_string(placement.width));
  file.WriteString(kPosition, "Height", std::to_string(placement.height));
  file.WriteString(kPosition, "Maximized", placement.maximized ? "1" : "0");
  if (!workspace.WindowLayout.empty()) file.WriteString(kPosition, "Layout", workspace.WindowLayout);
  // Follows the same rule as writeOnceSet: the flag is written when it is on, or when the file
  // already holds a value for it.
  if (workspace.TreeGroupByFolder || !file.ReadString(kPosition, "Group by folder", "").empty())
    file.WriteString(kPosition, "Group by folder", workspace.TreeGroupByFolder ? "1" : "0");
  if (workspace.TreeSortByName || !file.ReadString(kPosition, "Sort by name", "").empty())
    file.WriteString(kPosition, "Sort by name", workspace.TreeSortByName ? "1" : "0");

  const std::vector<std::string>& recent = workspace.RecentList();
  // Only keys 0 to size minus 1 are written here.
  for (std::size_t n = 0; n < recent.size(); ++n)
    file.WriteString(kProjects, ProjectKey(n), ProtectedValue(recent[n]));
}

}  // namespace

void ReadManagerSettings(const std::string& path, Workspace& workspace, WindowPlacement& placement) {
  // Known also when it cannot be read: messages name it.
  workspace.SettingsFile = ResolvePath({}, path);
  ProfileFile file;
  file.Load(path);
  // Throws before any workspace field other than SettingsFile has been changed.
  file.RequireReadable();

  std::vector<std::string>& isets = workspace.ISetList();
  isets.clear();
  // Reading stops at the first empty SET key, so an empty key hides every later one.
  for (int n = 0; n < kMaxInstructionSetFiles; ++n) {
    std::string value = file.ReadString(kInstructionSets, SetKey(n), "");
    if (value.empty()) break;
    isets.push_back(std::move(value));
  }

  workspace.Tools.CLangPath = file.ReadString(kPathes, "CLang", "");
  // An absent key yields the built-in compiler parameters, while the other tool paths default to
  // empty.
  workspace.Tools.CLangParams = file.ReadString(kPathes, "CLang parameters", ToolSettings::kDefaultCLangParams);
  workspace.Tools.Llvm2AsmPath = file.ReadString(kPathes, "llvm2asm", "");
  workspace.Tools.Llvm2AsmParams = file.ReadString(kPathes, "llvm2asm parameters", "");
  workspace.Tools.AssmPath = file.ReadString(kPathes, "Assembler", "");
  workspace.Tools.EditorCommand = file.ReadString(kPathes, "Editor command", "");
  workspace.Tools.CLangLauncher = file.ReadString(kPathes, "Compiler launcher", "");
  // Empty, 0 or not a count: the default (one run per processor; no time limit).
  workspace.Tools.ParallelRuns = std::max(0, file.ReadInteger(kPathes, "Parallel runs", 0));
  workspace.Tools.RunTimeLimit = std::max(0, file.ReadInteger(kPathes, "Run time limit", 0));
  workspace.Tools.AllowMissingObjects = file.ReadInteger(kPathes, "Allow missing objects", 0) != 0;
  workspace.Tools.KeepGoing = file.ReadInteger(kPathes, "Keep going", 0) != 0;
  workspace.Tools.ShowCommands = file.ReadInteger(kPathes, "Show commands", 0) != 0;

  // The caller's bounds serve as the defaults, so a missing or non-integer value leaves that bound
  // as it was.
  placement.left = file.ReadInteger(kPosition, "Left", placement.left);
  placement.top = file.ReadInteger(kPosition, "Top", placement.top);
  placement.width = file.ReadInteger(kPosition, "Width", placement.width);
  placement.height = file.ReadInteger(kPosition, "Height", placement.height);
  placement.maximized = file.ReadInteger(kPosition, "Maximized", 0) != 0;
  workspace.WindowLayout = file.ReadString(kPosition, "Layout", "");
  workspace.TreeGroupByFolder = file.ReadInteger(kPosition, "Group by folder", 0) != 0;
  workspace.TreeSortByName = file.ReadInteger(kPosition, "Sort by name", 0) != 0;

  std::vector<std::string>& recent = workspace.RecentList();
  recent.clear();
  // No upper bound: the list ends at the first empty "Project n".
  for (std::size_t n = 0;; ++n) {
    std::string value = file.ReadString(kProjects, ProjectKey(n), "");
    if (value.empty()) break;
    recent.push_back(std::move(value));
  }
}

void WriteManagerSettings(const std::string& path, Workspace& workspace, const WindowPlacement& placement) {
  ProfileFile file;
  file.Load(path);
  // On a VornelError, the keys written so far are committed before the error is rethrown. Any
  // other exception propagates without a commit.
  try {
    WriteAll(file, workspace, placement);
  } catch (const VornelError&) {
    // As with one profile write after another: what was written before the refused value stays written.
    file.Commit();
    throw;
  }
  file.Commit();
}

}  // namespace vornel
