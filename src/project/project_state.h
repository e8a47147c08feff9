#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/object_slots.h"
#include "project/process_settings.h"
#include "project/project_options.h"
#include "project/project_tree.h"

namespace vornel {

class Workspace;

// Everything of the open project that a change operation can change: the
// tree, the binary objects' descriptors, the process settings, the entry and
// object name lists. Restoring the state from before an operation is that
// operation's inverse, and restoring the state from after it is its redo, for
// every operation alike: add, remove, rename, drop, a panel edit, what a tool
// run added.
struct ProjectState {
  struct Node {
    int depth = 0;
    std::string text;
    NodeKind kind = nkEmpty;
    NodeTag tag = -1;  // a binary object's slot is not kept: its descriptor is
    bool missing = false;
    std::string unlistedConfig;
    bool excluded = false;
    std::optional<ObjectDescriptor> descriptor;
    std::string madeFrom;
    bool operator==(const Node& other) const;
  };
  using Nodes = std::vector<Node>;

  // Shared between states while the tree does not change, so a history of
  // field edits keeps one copy of a large tree.
  std::shared_ptr<const Nodes> tree;
  ProcessSettings settings;
  ProjectOptions options;
  std::vector<std::string> objectNames;
  std::vector<std::string> exportList;
  std::vector<std::string> importList;
  // The instruction sets and the configuration names read from them: the
  // nodes' configuration positions mean names in this list.
  std::vector<std::string> isetList;
  std::vector<std::string> configList;
  // The selected node's absolute index; not part of the project.
  int selected = -1;

  // The same project, whatever is selected.
  bool SameProject(const ProjectState& other) const;
};

// The workspace's project now. previous: an earlier state whose tree is
// shared when the tree is still the same.
ProjectState CaptureProjectState(const Workspace& workspace, const ProjectState* previous = nullptr);

// Whether restoring state would rebuild the tree (a view then reloads it).
bool TreeDiffers(const Workspace& workspace, const ProjectState& state);

// Puts the project back as it was; the tree is rebuilt only when it differs,
// and descriptor slots follow the binary objects. The unsaved mark is left
// to the caller, which knows whether this is the saved state.
void RestoreProjectState(Workspace& workspace, const ProjectState& state);

}  // namespace vornel
