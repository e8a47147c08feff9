#pragma once

#include <string>
#include <vector>

namespace vornel {

class Workspace;

// What "Clean" deletes: the files builds made of the project's sources (each
// C source's LLVM file and dependency file, the ASSM source the converter made
// of it and the assembler's log, object list, objects and label lists for
// that), the log and object list of the user's ASSM sources, every file a
// node marked as made by a build names, the process file,
// the build state, the build log and compile_commands.json; only files that are there, each
// once, in that order. Never a C source, an ASSM source or a binary object
// the user added: such a file is left out even where a build would write it.
std::vector<std::string> CleanFiles(const Workspace& workspace);

struct CleanResult {
  std::vector<std::string> deleted;
  // "cannot delete PATH: reason", one each.
  std::vector<std::string> failures;
  int itemsRemoved = 0;  // made items taken out of the tree
};

// Deletes CleanFiles, then the folders builds made below the output folder
// once they are empty, and takes the items builds made out of the tree (the
// user's own stay; export entries keep the object positions, which the next
// build fills the same way), so the next build is a clean build. With dryRun it only
// lists them and changes nothing.
CleanResult Clean(Workspace& workspace, bool dryRun);

}  // namespace vornel
