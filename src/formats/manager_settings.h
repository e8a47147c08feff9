#pragma once

#include <optional>
#include <string>

#include "platform/paths.h"

namespace vornel {

class Workspace;

// The main window's bounds in pixels and whether it is maximized.
struct WindowPlacement {
  int left;
  int top;
  int width;
  int height;
  bool maximized;

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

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
