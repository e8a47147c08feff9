/*
 * Keeps the missing and out-of-date marks of the project tree's file nodes in step with the disk,
 * and lists what a view must watch for those marks to change. RecheckFileStates makes two passes
 * over the same file nodes. The first stamps each file once and records, for each LLVM output
 * path, the newest modification time among the existing C sources that map to it. The second
 * compares each node's new marks with its stored ones and sets only those that differ.
 */
#include "toolchain/file_states.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "platform/file_stamp.h"
#include "platform/paths.h"
#include "platform/stat_cache.h"
#include "project/workspace.h"
#include "toolchain/tool_commands.h"

namespace vornel {


std::vector<TreeNode*> RecheckFileStates(Workspace& workspace, StatCache* looks) {
  ProjectTree& tree = workspace.Tree();
  // The newest change of the C sources compiled into each LLVM file.
  std::unordered_map<std::string, std::int64_t> sourceTimes;
  // Keyed by node so the second pass reuses the first pass's look instead of asking the disk
  // again.
  std::unordered_map<const TreeNode*, FileStamp> stamps;
  for (const TreeNode* node : tree.NodesOfKind(IsFileKind)) {
    const std::string path = workspace.ResolvedPath(node->Text());
    const FileStamp stamp = looks ? looks->Of(path).stamp : StampOf(path);
    stamps.emplace(node, stamp);
    if (node->Kind() != nkCSource || !stamp.exists) continue;
    // operator[] starts a new entry at 0; when two C sources map to one LLVM path, the larger time
    // is kept.
    std::int64_t& newest = sourceTimes[workspace.ResolvedPath(LlvmOutputPath(workspace, node->Text()))];
    newest = std::max(newest, stamp.modifiedNs);
  }
  std::vector<TreeNode*> changed;
  for (TreeNode* node : tree.NodesOfKind(IsFileKind)) {
    const auto stamp = stamps.find(node);
    if (stamp == stamps.end()) continue;
    const bool missing = !stamp->second.exists;
    bool outOfDate = false;
    if (node->Kind() == nkLlvmFile && !missing) {
      const auto source = sourceTimes.find(workspace.ResolvedPath(node->Text()));
      // An LLVM file that no existing C source maps to is never out of date. Otherwise it is out
      // of date only when a source is strictly newer, so equal times count as current.
      outOfDate = source != sourceTimes.end() && source->second > stamp->second.modifiedNs;
    }
    // Nodes whose marks did not move are left out, so callers refresh only what changed.
    if (missing == node->Missing() && outOfDate == node->OutOfDate()) continue;
    node->SetMissing(missing);
    node->SetOutOfDate(outOfDate);
    changed.push_back(node);
  }
  return changed;
}

WatchedPaths PathsToWatch(const Workspace& workspace) {
  const ProjectTree& tree = workspace.Tree();
  std::set<std::string> folders;
  WatchedPaths paths;
  for (const TreeNode* node : tree.NodesOfKind(IsFileKind)) {
    const std::string path = workspace.ResolvedPath(node->Text());
    // A set, so a folder shared by many files is watched once, and the folders come out sorted.
    folders.insert(ExtractFilePath(path));
    if (node->Kind() == nkCSource || node->Kind() == nkLlvmFile) paths.files.push_back(path);
  }
  paths.folders.assign(folders.begin(), folders.end());
  return paths;
}

}  // namespace vornel
