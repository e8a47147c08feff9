#pragma once

#include <map>
#include <string>
#include <vector>

#include "project/project_tree.h"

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

  // The runs whose entries are not looked at while they are still going, so
  // a file left by an earlier run is not taken as theirs.
  void SetRuns(const ToolRuns* runs) { m_runs = runs; }

  // The message raised when joining this entry failed; empty when it did not.
  std::string JoinFailure(const std::string& entry) const;
  // What the last join of this entry's results said; null before one.
  const JoinOutcome* Joined(const std::string& entry) const;

 private:
  PollResult Handle(Workspace& workspace, std::size_t index);

  // Entry text to the message raised for it.
  std::map<std::string, std::string> m_failed;
  // Entry text to its last join, for a build to read once the entry is gone.
  std::map<std::string, JoinOutcome> m_joined;
  const ToolRuns* m_runs = nullptr;
};

// The number of tool runs still waiting for their output.
int PendingCount(const Workspace& workspace);

}  // namespace vornel
