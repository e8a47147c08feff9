/*
 * Holds the project tree: each node owns its children, and ProjectTree owns the root, the
 * selection and an optional observer. Every structural change marks a cached pre-order list stale,
 * bumps the revision and is bracketed by the observer's Begin and End calls, so a view can follow
 * it. Absolute indexes, counts and kind searches all read the cached list, which EnsureOrder
 * rebuilds on first use after a change.
 */
#include "project/project_tree.h"

#include <algorithm>
#include <unordered_map>

namespace vornel {

int TreeNode::Row() const {
  if (!m_parent) return 0;
  const auto& siblings = m_parent->m_children;
  const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  return static_cast<int>(it - siblings.begin());
}

void ProjectTree::EnsureOrder() const {
  if (m_orderValid) return;
  m_order.clear();
  if (m_root) {
    // Children are pushed in reverse so that the first child is popped first. This gives
    // pre-order: the root, then its first child's whole subtree, then the next child's.
    std::vector<TreeNode*> stack{m_root.get()};
    while (!stack.empty()) {
      TreeNode* node = stack.back();
      stack.pop_back();
      m_order.push_back(node);
      for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) stack.push_back(it->get());
    }
  }
  m_orderValid = true;
}

int ProjectTree::Count() const {
  EnsureOrder();
  return static_cast<int>(m_order.size());
}

TreeNode* ProjectTree::NodeAt(int absoluteIndex) const {
  EnsureOrder();
  // Any index out of range, including any index into an empty tree, yields null.
  if (absoluteIndex < 0 || absoluteIndex >= static_cast<int>(m_order.size())) return nullptr;
  return m_order[static_cast<std::size_t>(absoluteIndex)];
}

int ProjectTree::AbsoluteIndex(const TreeNode* node) const {
  EnsureOrder();
  // This is a linear search, giving -1 for null or for a node that is not in this tree.
  const auto it = std::find(m_order.begin(), m_order.end(), node);
  return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

TreeNode* ProjectTree::AddChild(TreeNode* parent, std::string text) {
  // A null parent makes the root only when there is none. On a non-empty tree it appends under the
  // root, so a second root cannot arise.
  if (!parent && m_root) parent = m_root.get();
  TreeNode* added = nullptr;
  if (!parent) {
    if (m_observer) m_observer->BeginInsert(nullptr, 0);
    m_root = std::make_unique<TreeNode>(nullptr, std::move(text));
    added = m_root.get();
  } else {
    // The new child's row is the old child count, because children are always appended.
    if (m_observer) m_observer->BeginInsert(parent, parent->ChildCount());
    parent->m_children.push_back(std::make_unique<TreeNode>(parent, std::move(text)));
    added = parent->m_children.back().get();
  }
  m_orderValid = false;
  ++m_revision;
  if (m_observer) m_observer->EndInsert();
  return added;
}

bool ProjectTree::Contains(const TreeNode* ancestor, const TreeNode* node) const {
  for (; node; node = node->m_parent) {
    if (node == ancestor) return true;
  }
  return false;
}

void ProjectTree::Delete(TreeNode* node) {
  if (!node) return;
  // Deleting the root empties the whole tree.
  if (!node->m_parent) {
    Clear();
    return;
  }
  // The selection is dropped first when it lies inside the subtree. That way m_selected never
  // points at a freed node, and the view hears of the selection change before the rows go.
  if (Contains(node, m_selected)) Select(nullptr);
  TreeNode* parent = node->m_parent;
  // The row is taken before the erase, which destroys the node together with its subtree.
  const int row = node->Row();
  if (m_observer) m_observer->BeginRemove(parent, row);
  parent->m_children.erase(parent->m_children.begin() + row);
  m_orderValid = false;
  ++m_revision;
  if (m_observer) m_observer->EndRemove();
}

void ProjectTree::Clear() {
  // The selection is cleared before the reset for the same reason as in Delete.
  if (m_selected) Select(nullptr);
  if (m_observer) m_observer->BeginReset();
  m_root.reset();
  m_orderValid = false;
  ++m_revision;
  if (m_observer) m_observer->EndReset();
}

void ProjectTree::ReorderChildren(TreeNode* parent, const std::vector<TreeNode*>& order) {
  // A list of the wrong length is ignored, and so is the current order; neither reports a reset.
  if (!parent || order.size() != parent->m_children.size()) return;
  bool same = true;
  for (std::size_t i = 0; i < order.size() && same; ++i) same = parent->m_children[i].get() == order[i];
  if (same) return;
  // at maps each current child to its position. Every listed node must appear there exactly once,
  // otherwise the function returns before the observer is told anything.
  std::unordered_map<const TreeNode*, std::size_t> at;
  for (std::size_t i = 0; i < parent->m_children.size(); ++i) at.emplace(parent->m_children[i].get(), i);
  std::vector<std::unique_ptr<TreeNode>> children(order.size());
  std::unordered_map<const TreeNode*, bool> seen;
  for (TreeNode* node : order) {
    // Not a permutation: nothing moves.
    if (!at.contains(node) || !seen.emplace(node, true).second) return;
  }
  if (m_observer) m_observer->BeginReset();
  // Each unique_ptr moves from its old position to its new one. No node is recreated, so pointers
  // to the children stay valid.
  for (std::size_t i = 0; i < order.size(); ++i) children[i] = std::move(parent->m_children[at[order[i]]]);
  parent->m_children = std::move(children);
  m_orderValid = false;
  ++m_revision;
  if (m_observer) m_observer->EndReset();
}

void ProjectTree::SetText(TreeNode* node, std::string text) {
  // A rename leaves the structure alone, so the pre-order cache stays valid. The revision still
  // moves, so lookups keyed on node text notice the change.
  node->m_text = std::move(text);
  ++m_revision;
  if (m_observer) m_observer->TextChanged(node);
}

void ProjectTree::Refresh(TreeNode* node) {
  // Unlike SetText, this leaves the revision unchanged.
  if (node && m_observer) m_observer->TextChanged(node);
}

void ProjectTree::Select(TreeNode* node) {
  // Selecting the node that is already selected tells the observer nothing.
  if (m_selected == node) return;
  m_selected = node;
  if (m_observer) m_observer->SelectionChanged(node);
}

void ProjectTree::Expand(TreeNode* node, bool withDescendants) {
  if (node && m_observer) m_observer->ExpandRequested(node, withDescendants);
}

int ProjectTree::FindCategory(NodeKind kind) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    // The result is the absolute index, not the node.
    if (NodeAt(i)->Kind() == kind) return i;
  }
  return -1;
}

std::vector<TreeNode*> ProjectTree::NodesOfKind(NodeKind kind) const {
  std::vector<TreeNode*> nodes;
  ForEachNode(kind, [&nodes](TreeNode* node) { nodes.push_back(node); });
  return nodes;
}

std::vector<TreeNode*> ProjectTree::NodesOfKind(bool (*kindMatches)(NodeKind)) const {
  std::vector<TreeNode*> nodes;
  ForEachNode(kindMatches, [&nodes](TreeNode* node) { nodes.push_back(node); });
  return nodes;
}

void ProjectTree::RemoveEmptyEntry(NodeKind categoryKind) {
  int i = 0;
  // Count() is read on every pass, and i is not advanced after a delete, because the node that
  // followed slides into index i.
  while (i != Count()) {
    TreeNode* node = NodeAt(i);
    if (node->Kind() == nkEmpty && node->Parent() && node->Parent()->Kind() == categoryKind) {
      Delete(node);
    } else {
      ++i;
    }
  }
}

void ProjectTree::AddPlaceholderIfEmpty(TreeNode* category) {
  // Only a category with no children at all gets a placeholder, so a second call adds nothing.
  if (category->ChildCount() == 0) AddChild(category, kEmptyNodeText)->SetKind(nkEmpty);
}

int ProjectTree::CountKind(NodeKind kind) const {
  EnsureOrder();
  // Both counts walk the whole cached order once.
  return static_cast<int>(std::count_if(m_order.begin(), m_order.end(), [kind](const TreeNode* n) { return n->Kind() == kind; }));
}

int ProjectTree::CountMissing() const {
  EnsureOrder();
  return static_cast<int>(std::count_if(m_order.begin(), m_order.end(), [](const TreeNode* n) { return n->Missing(); }));
}

}  // namespace vornel
