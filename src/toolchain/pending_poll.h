#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/project_tree.h"
#include "toolchain/object_list_harvest.h"

namespace vornel {

class ToolRuns;
class Workspace;

// What one tick did, for the window to refresh and report.
struct PollResult {
  bool handled = false;      // an entry was done and left the pending list
  bool treeChanged = false;  // nodes were added to the tree or refreshed
  std::string path;          // the handled entry's file
  NodeKind kind = 0;         // the handled entry's kind
  std::string entry;          // the handled entry's text
  // Harvested object files the project file could not store; not added.
  std::vector<std::string> refused;
  // What the harvest left out or found wrong, one line each, and the list
  // they are about.
  std::vector<std::string> warnings;
  std::string listPath;
  // Objects of the run are missing from the project (see HarvestResult).
  bool incomplete = false;
};

// How an assembler entry's results joined: what its harvest said.
struct JoinOutcome {
  std::vector<std::string> warnings;
  bool incomplete = false;
};

// The timer's poll of the pending tool runs. It keeps which entries failed,
// so a failure is reported once and does not hold up the runs behind it.
class PendingPoll {
 public:
  // One tick: handles at most one entry, the earliest whose file exists, and
  // removes it once its handling is complete. An entry whose handling failed
  // before is tried only when no other entry is ready. Throws VornelError
  // when an object list cannot be read; the entry then stays pending, and the
  // same failure of the same entry is not raised again.
  //
  // A result whose file is already a node of its category is not added
  // again: the node takes the run's tag instead.
  PollResult TmrTimer(Workspace& workspace);

  // Every entry that is ready, handled in list order as repeated TmrTimer
  // calls would, and removed from the list in one pass at the end, so taking
  // in thousands of results costs one pass rather than one per result. Each
  // handled entry goes to onHandled, which says whether to go on; a join
  // failure raised for the first time goes to onError (the entry stays
  // pending). Returns how many entries were handled.
  int TakeReady(Workspace& workspace, const std::function<bool(const PollResult&)>& onHandled,
                const std::function<void(const std::string&)>& onError);

  // The runs whose entries are not looked at while they are still going, so
  // a file left by an earlier run is not taken as theirs.
  void SetRuns(const ToolRuns* runs) { m_runs = runs; }

  // The entry's file is known to exist (a build found it up to date): the
  // next TakeReady that goes through the list does not look for it again.
  void NoteReady(const std::string& entry) { m_knownReady.insert(entry); }

  // The message raised when joining this entry failed; empty when it did not.
  std::string JoinFailure(const std::string& entry) const;
  // What the last join of this entry's results said; null before one.
  const JoinOutcome* Joined(const std::string& entry) const;

 private:
  PollResult Handle(Workspace& workspace, std::size_t index);
  // Joins one entry's results without removing it; handled says it is done.
  PollResult Join(Workspace& workspace, const std::string& entryText);
  // The node of the file at path (resolved) in category, or null; found
  // through an index of the category that is rebuilt only when the tree changed.
  TreeNode* FileNode(FileIndex& index, const Workspace& workspace, const TreeNode& category, const std::string& path);
  // Records a node this poll added, keeping the index current.
  void NoteFileNode(FileIndex& index, const Workspace& workspace, const TreeNode& category, TreeNode* node);

  // Entry text to the message raised for it.
  std::map<std::string, std::string> m_failed;
  // Entry text to its last join, for a build to read once the entry is gone.
  std::map<std::string, JoinOutcome> m_joined;
  const ToolRuns* m_runs = nullptr;
  std::unordered_set<std::string> m_knownReady;
  // The LLVM files, the ASSM sources and the binary objects by resolved path.
  FileIndex m_llvmIndex;
  FileIndex m_asmIndex;
  FileIndex m_binaryIndex;
};

// The number of tool runs still waiting for their output.
int PendingCount(const Workspace& workspace);

}  // namespace vornel
