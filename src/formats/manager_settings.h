#pragma once

#include <optional>
#include <string>

namespace vornel {

class Workspace;

inline constexpr const char* kManagerSettingsFileName = "VornelManager.ini";

// The main window's bounds in pixels and whether it is maximized.
struct WindowPlacement {
  int left;
  int top;
  int width;
  int height;
  bool maximized;

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// What the choice of the settings file's folder depends on besides the
// executable's folder; passed in so that tests need not touch the process.
struct SettingsEnvironment {
  std::string xdgConfigHome;  // empty when unset
  std::string home;           // empty when unset

  // The values of this process's XDG_CONFIG_HOME and HOME.
  static SettingsEnvironment FromProcess();
};

// The settings file: explicitPath when given (not empty); else the file beside
// the executable when its folder is writable and not an installed program's
// (PREFIX/bin beside PREFIX/share/vornel-manager); else the file in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset, empty or relative.
std::string ManagerSettingsPath(const std::string& exeDir, const std::optional<std::string>& explicitPath,
                                const SettingsEnvironment& environment);

// Reads the instruction-set files and tool settings into workspace (replacing
// ISetList and RecentList), and the window placement into placement, whose
// bounds are the defaults for missing or non-integer values; a missing
// "Maximized" reads as false. A missing file gives every key its default,
// without an error. A file that exists but cannot be read, or is no regular
// file, throws VornelError "Cannot open file "%s". %s" before anything is
// changed: silently reading it as empty would lose every configuration.
void ReadManagerSettings(const std::string& path, Workspace& workspace, WindowPlacement& placement);

// Writes every key of the settings file and commits it once. Keys the file
// holds besides them (a higher "Project n") stay as they are. Throws
// VornelError "Unable to write to %s" with the path when it cannot be written;
// a refused value still lets the keys before it reach the file.
void WriteManagerSettings(const std::string& path, Workspace& workspace, const WindowPlacement& placement);

}  // namespace vornel
