#include "formats/manager_settings.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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
constexpr int kSetKeys = 32;

std::string SetKey(int n) { return "SET" + std::to_string(n); }
std::string ProjectKey(std::size_t n) { return "Project " + std::to_string(n); }

// Paths and options go in as ProtectedValue, so blank ends and enclosing quotes survive.
void WriteAll(ProfileFile& file, Workspace& workspace, const WindowPlacement& placement) {
  const std::vector<std::string>& isets = workspace.ISetList();
  for (int n = 0; n < kSetKeys; ++n) {
    const auto index = static_cast<std::size_t>(n);
    file.WriteString(kInstructionSets, SetKey(n),
                     index < isets.size() ? ProtectedValue(isets[index]) : std::string());
  }

  file.WriteString(kPathes, "CLang", ProtectedValue(workspace.CLangPath));
  file.WriteString(kPathes, "CLang parameters", ProtectedValue(workspace.CLangParams));
  file.WriteString(kPathes, "llvm2asm", ProtectedValue(workspace.Llvm2AsmPath));
  file.WriteString(kPathes, "Assembler", ProtectedValue(workspace.AssmPath));
  // Keys added later are written once set, so files of users who never set
  // them stay as they were.
  const auto writeOnceSet = [&file](const char* key, const std::string& value) {
    if (!value.empty() || file.ReadString(kPathes, key, "\n") != "\n") file.WriteString(kPathes, key, ProtectedValue(value));
  };
  writeOnceSet("Editor command", workspace.EditorCommand);
  writeOnceSet("Compiler launcher", workspace.CLangLauncher);
  writeOnceSet("Allow missing objects", workspace.AllowMissingObjects ? "1" : "");

  file.WriteString(kPosition, "Left", std::to_string(placement.left));
  file.WriteString(kPosition, "Top", std::to_string(placement.top));
  file.WriteString(kPosition, "Width", std::to_string(placement.width));
  file.WriteString(kPosition, "Height", std::to_string(placement.height));
  file.WriteString(kPosition, "Maximized", placement.maximized ? "1" : "0");

  const std::vector<std::string>& recent = workspace.RecentList();
  for (std::size_t n = 0; n < recent.size(); ++n)
    file.WriteString(kProjects, ProjectKey(n), ProtectedValue(recent[n]));
}

}  // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment environment;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) environment.xdgConfigHome = xdg;
  if (const char* home = std::getenv("HOME")) environment.home = home;
  return environment;
}

std::string ManagerSettingsPath(const std::string& exeDir, const std::optional<std::string>& explicitPath,
                                const SettingsEnvironment& environment) {
  if (explicitPath && !explicitPath->empty()) return *explicitPath;
  const std::string folder = IncludeTrailingDelimiter(exeDir);
  const std::string besideExe = folder + kManagerSettingsFileName;
  // An installed program (PREFIX/bin beside PREFIX/share/vornel-manager) keeps its
  // settings with the user, even when run as root: nothing is written into a
  // folder of the system's programs, which its package does not know of.
  struct stat data {};
  const bool installed = folder.ends_with("/bin/") &&
                         ::stat((folder + "../share/vornel-manager").c_str(), &data) == 0 && S_ISDIR(data.st_mode);
  if (!installed && ::access(exeDir.c_str(), W_OK) == 0) return besideExe;
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (!environment.xdgConfigHome.empty() && environment.xdgConfigHome.front() == kPathDelim)
    return IncludeTrailingDelimiter(environment.xdgConfigHome) + kManagerSettingsFileName;
  if (!environment.home.empty())
    return IncludeTrailingDelimiter(environment.home) + ".config" + kPathDelim + kManagerSettingsFileName;
  // Nowhere better: the write will fail with the path in its message.
  return besideExe;
}

void ReadManagerSettings(const std::string& path, Workspace& workspace, WindowPlacement& placement) {
  ProfileFile file;
  file.Load(path);
  file.RequireReadable();

  std::vector<std::string>& isets = workspace.ISetList();
  isets.clear();
  for (int n = 0; n < kSetKeys; ++n) {
    std::string value = file.ReadString(kInstructionSets, SetKey(n), "");
    if (value.empty()) break;
    isets.push_back(std::move(value));
  }

  workspace.CLangPath = file.ReadString(kPathes, "CLang", "");
  workspace.CLangParams = file.ReadString(kPathes, "CLang parameters", Workspace::kDefaultCLangParams);
  workspace.Llvm2AsmPath = file.ReadString(kPathes, "llvm2asm", "");
  workspace.AssmPath = file.ReadString(kPathes, "Assembler", "");
  workspace.EditorCommand = file.ReadString(kPathes, "Editor command", "");
  workspace.CLangLauncher = file.ReadString(kPathes, "Compiler launcher", "");
  workspace.AllowMissingObjects = file.ReadInteger(kPathes, "Allow missing objects", 0) != 0;

  placement.left = file.ReadInteger(kPosition, "Left", placement.left);
  placement.top = file.ReadInteger(kPosition, "Top", placement.top);
  placement.width = file.ReadInteger(kPosition, "Width", placement.width);
  placement.height = file.ReadInteger(kPosition, "Height", placement.height);
  placement.maximized = file.ReadInteger(kPosition, "Maximized", 0) != 0;

  std::vector<std::string>& recent = workspace.RecentList();
  recent.clear();
  for (std::size_t n = 0;; ++n) {
    std::string value = file.ReadString(kProjects, ProjectKey(n), "");
    if (value.empty()) break;
    recent.push_back(std::move(value));
  }
}

void WriteManagerSettings(const std::string& path, Workspace& workspace, const WindowPlacement& placement) {
  ProfileFile file;
  file.Load(path);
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
