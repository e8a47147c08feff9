#pragma once

#include <string>

#include "project/project_outputs.h"

namespace vornel {

class AtomicFile;
class ProfileFile;
class StatCache;
class Workspace;

// ProjectDir, the process name and ".project" (ProjectOutputPath); throws
// VornelError for a process name that is not a plain file name.
std::string ProjectFilePath(const Workspace& workspace);

// "Save project": writes the process settings, the file nodes, the binary
// objects and the entry lists into the project file, keeping every key the
// file already holds that is not rewritten. The file is replaced in one step,
// so on disk it is always either the old text or a whole new one.
// Throws VornelError:
// - "'%s' is not a valid integer value" for a decimal field that is not an
//   integer; the keys before it are in the file, that key and the rest not;
// - "Unable to write to %s" naming the file when it cannot be written, with
//   the reason appended for a value that could not be read back as written
//   (a line break, a "|" in a file path, a value past the readable length);
//   in that case too the keys before the refused one are in the file.
// Returns whether the file was written: false when it held all of it already.
bool SaveProject(Workspace& workspace);

// The same through a file the caller prepared, whose target must be
// ProjectFilePath; lets tests make the commit fail or stop before the rename.
bool SaveProject(Workspace& workspace, AtomicFile& file);

// "Open project" once the path is known: records the path in the recent list,
// sets the project folder and the settings, rebuilds the tree with the files
// that still exist, the binary objects and the entries, and selects the entry
// point. A missing file gives an empty project named after it. A file that
// exists but cannot be read, or is no regular file, throws VornelError
// "Cannot open file "%s". %s" with only the recent list changed. The selection
// in the tree is the caller's.
// Files named in the project file that did not exist are kept as nodes marked
// missing (a binary object then has length 0); reading goes on after them.
// A configuration name the list lacks stays with its node and is saved back.
// Returns false when the file was read but holds none of a project's
// sections (no "Global Settings", no file or entry section): some other
// file, opened all the same as an empty project.
// files, when given, is asked whether each file exists, and keeps what it saw
// for a build that follows at once.
bool OpenProject(Workspace& workspace, const std::string& path, StatCache* files = nullptr);

// Whether a profile's text holds any of a project's sections.
bool HoldsProject(const ProfileFile& file);

// What the window says after opening a file that holds no project.
std::string HoldsNoProjectText(const std::string& path);

// What the window says after opening when count nodes are marked missing.
std::string MissingFilesText(int count);

}  // namespace vornel
