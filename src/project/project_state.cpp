/*
 * Captures a workspace's project as a value and puts it back. TreeNodes flattens the tree into
 * pre-order records that carry each node's depth, and for a binary node it swaps the slot tag for
 * a copy of the descriptor. CaptureProjectState adds the settings, options and name lists to those
 * records, and it reuses an earlier state's shared tree when the records match.
 * RestoreProjectState rebuilds the tree from the records only when they differ from the live tree,
 * then copies back the other fields and the selection.
 */
#include "project/project_state.h"

#include "project/workspace.h"

namespace vornel {

bool ProjectState::Node::operator==(const Node& other) const {
  // Descriptors are compared through Raw(). Two absent descriptors count as equal, and a present
  // one never equals an absent one.
  const bool sameDescriptor = descriptor.has_value() == other.descriptor.has_value() &&
                              (!descriptor || descriptor->Raw() == other.descriptor->Raw());
  return depth == other.depth && text == other.text && kind == other.kind && tag == other.tag &&
         missing == other.missing && unlistedConfig == other.unlistedConfig && excluded == other.excluded &&
         madeFrom == other.madeFrom &&
         sameDescriptor;
}

bool ProjectState::SameProject(const ProjectState& other) const {
  // The pointer test matches shared trees without walking them, and it also makes two absent trees
  // equal. The selection is left out of the comparison.
  const bool sameTree = tree == other.tree || (tree && other.tree && *tree == *other.tree);
  return sameTree && settings == other.settings && options == other.options && objectNames == other.objectNames &&
         exportList == other.exportList && importList == other.importList && isetList == other.isetList &&
         configList == other.configList;
}

namespace {

// Counts the ancestors, so the root gets 0. It is only reached when the depth stack has emptied.
int Depth(const TreeNode* node) {
  int depth = 0;
  for (const TreeNode* up = node->Parent(); up; up = up->Parent()) ++depth;
  return depth;
}

ProjectState::Nodes TreeNodes(const Workspace& workspace) {
  const ProjectTree& tree = workspace.Tree();
  ProjectState::Nodes nodes;
  nodes.reserve(static_cast<std::size_t>(tree.Count()));
  // Depths follow the pre-order walk: a child is one deeper than its parent.
  std::vector<std::pair<const TreeNode*, int>> depths;
  tree.ForEachNode([&](const TreeNode* node) {
    while (!depths.empty() && depths.back().first != node->Parent()) depths.pop_back();
    const int depth = depths.empty() ? Depth(node) : depths.back().second + 1;
    depths.emplace_back(node, depth);
    ProjectState::Node record{depth,           node->Text(), node->Kind(), node->Tag(), node->Missing(),
                              node->UnlistedConfig(), node->Excluded(), {},     node->MadeFrom()};
    if (node->Kind() == nkBinary) {
      // A slot number means nothing once the slot is released. So a binary record keeps tag -1 and
      // carries the descriptor itself, and on restore the descriptor is placed in a free slot.
      record.tag = -1;
      if (const ObjectDescriptor* descriptor = workspace.Slots().At(node->Tag())) record.descriptor = *descriptor;
    }
    nodes.push_back(std::move(record));
  });
  return nodes;
}

}  // namespace

ProjectState CaptureProjectState(const Workspace& workspace, const ProjectState* previous) {
  ProjectState state;
  auto nodes = TreeNodes(workspace);
  // Reusing the earlier pointer keeps one copy of an unchanged tree and lets SameProject match it
  // by address.
  if (previous && previous->tree && *previous->tree == nodes) state.tree = previous->tree;
  else state.tree = std::make_shared<const ProjectState::Nodes>(std::move(nodes));
  state.settings = workspace.Settings();
  state.options = workspace.Options();
  state.objectNames = workspace.ObjectNames();
  state.exportList = workspace.ExportList();
  state.importList = workspace.ImportList();
  state.isetList = workspace.ISetList();
  state.configList = workspace.CodeConfigList();
  // The selection is kept as a pre-order index rather than a pointer, because a rebuild creates
  // new nodes.
  state.selected = workspace.Tree().Selected() ? workspace.Tree().AbsoluteIndex(workspace.Tree().Selected()) : -1;
  return state;
}

bool TreeDiffers(const Workspace& workspace, const ProjectState& state) {
  return !state.tree || TreeNodes(workspace) != *state.tree;
}

void RestoreProjectState(Workspace& workspace, const ProjectState& state) {
  ProjectTree& tree = workspace.Tree();
  // An unchanged tree keeps its nodes, its slots and whatever a view holds of it.
  if (TreeDiffers(workspace, state)) {
    // Slots are released while the nodes that hold their tags still exist, before Clear drops
    // them.
    tree.ForEachNode(nkBinary, [&workspace](const TreeNode* node) { workspace.Slots().Release(node->Tag()); });
    tree.Clear();
    std::vector<TreeNode*> parents;
    for (const ProjectState::Node& record : *state.tree) {
      // parents holds the newest node at each depth, so cutting it to the record's depth leaves
      // the parent on top. For depth 0 it empties, and AddChild then makes the root of the cleared
      // tree.
      parents.resize(static_cast<std::size_t>(record.depth));
      TreeNode* node = tree.AddChild(parents.empty() ? nullptr : parents.back(), record.text);
      node->SetKind(record.kind);
      node->SetTag(record.tag);
      node->SetMissing(record.missing);
      node->SetUnlistedConfig(record.unlistedConfig);
      node->SetExcluded(record.excluded);
      node->SetMadeFrom(record.madeFrom);
      if (record.kind == nkBinary && record.descriptor) {
        const int slot = workspace.Slots().GetFreeBufferIndex();
        workspace.Slots().Take(slot) = *record.descriptor;
        node->SetTag(slot);
      }
      parents.push_back(node);
    }
  }
  workspace.Settings() = state.settings;
  workspace.RestoreOptions(state.options);
  workspace.RestoreObjectNames(state.objectNames);
  workspace.ExportList() = state.exportList;
  workspace.ImportList() = state.importList;
  workspace.ISetList() = state.isetList;
  workspace.CodeConfigList() = state.configList;
  // The stored index is checked against the tree as it now stands; an index out of range selects
  // nothing.
  tree.Select(state.selected >= 0 && state.selected < tree.Count() ? tree.NodeAt(state.selected) : nullptr);
}

}  // namespace vornel
