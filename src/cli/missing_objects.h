#pragma once

#include <string>
#include <vector>

namespace vornel {

class Workspace;

// The binary objects the process file writer would leave out: files that
// cannot be opened for reading (or are no regular files), each as "PATH: reason".
std::vector<std::string> MissingObjects(const Workspace& workspace);

// Why a process file must not be written without --allow-missing: the
// objects it would leave out, one per line; empty when there are none.
std::string MissingObjectsRefusal(const Workspace& workspace);

}  // namespace vornel
