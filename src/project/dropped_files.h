#pragma once

#include <string>
#include <vector>

#include "project/project_tree.h"

namespace vornel {

// The category a file joins when it is dropped on the window, by its
// extension (any case): .c C sources, .llvm LLVM files, .asm/.s/.assm ASSM
// sources, .bin binary objects. nkEmpty: no category takes it.
NodeKind DropCategoryOf(const std::string& path);

// Dropped files sorted by category, each in the order dropped, and the files
// no category takes.
struct DroppedFiles {
  std::vector<std::string> cSources, llvmFiles, assmSources, binaries;
  std::vector<std::string> unknown;
};
DroppedFiles SortDroppedFiles(const std::vector<std::string>& paths);

}  // namespace vornel
