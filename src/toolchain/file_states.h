#pragma once

#include <string>
#include <vector>

namespace vornel {

class StatCache;
class TreeNode;
class Workspace;

// The file nodes' marks read again from the disk: a node whose file is gone
// is missing, one whose file came back is not, and an LLVM file whose C
// source of the project changed after it was written is out of date.
// Returns the nodes whose marks changed. With looks, each file is taken from
// it (the looks of a load just made) instead of being looked at again.
std::vector<TreeNode*> RecheckFileStates(Workspace& workspace, StatCache* looks = nullptr);

// The paths a view watches to keep those marks true: every file node's folder
// (a file deleted or made again), and the C sources and LLVM files themselves
// (a file changed in place).
struct WatchedPaths {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};
WatchedPaths PathsToWatch(const Workspace& workspace);

}  // namespace vornel
