#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vornel {

using NodeKind = std::int32_t;
using NodeTag = std::int32_t;

inline constexpr NodeKind nkEmpty = -1;
inline constexpr NodeKind nkRoot = 0;
inline constexpr NodeKind nkCSources = 1;
inline constexpr NodeKind nkLlvmFiles = 2;
inline constexpr NodeKind nkAssmSources = 3;
inline constexpr NodeKind nkBinaries = 4;
inline constexpr NodeKind nkExports = 5;
inline constexpr NodeKind nkImports = 6;
inline constexpr NodeKind nkCSource = 10;
inline constexpr NodeKind nkLlvmFile = 20;
inline constexpr NodeKind nkAssmSource = 30;
inline constexpr NodeKind nkBinary = 40;
inline constexpr NodeKind nkExport = 50;
inline constexpr NodeKind nkImport = 60;

class ProjectTree;

// The kinds whose node text is a file's path.
constexpr bool IsFileKind(NodeKind kind) {
  return kind == nkCSource || kind == nkLlvmFile || kind == nkAssmSource || kind == nkBinary;
}
// The kinds a user can keep out of the build: the sources and LLVM files.
constexpr bool IsExcludableKind(NodeKind kind) {
  return kind == nkCSource || kind == nkLlvmFile || kind == nkAssmSource;
}
// The kinds of exported and imported procedure entries.
constexpr bool IsEntryKind(NodeKind kind) { return kind == nkExport || kind == nkImport; }
// The kind of the items under a category: nkCSource under nkCSources, and so on.
constexpr NodeKind ItemKindOf(NodeKind categoryKind) { return categoryKind * 10; }

// The text of the placeholder (kind nkEmpty) a category without items shows.
inline constexpr const char* kEmptyNodeText = "empty";

// A node of the project tree. A parent owns its children; a child is always
// appended last.
class TreeNode {
 public:
  TreeNode(TreeNode* parent, std::string text) : m_parent(parent), m_text(std::move(text)) {}
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  const std::string& Text() const { return m_text; }
  NodeKind Kind() const { return m_kind; }
  NodeTag Tag() const { return m_tag; }
  void SetKind(NodeKind kind) { m_kind = kind; }
  void SetTag(NodeTag tag) { m_tag = tag; }

  // A file node whose file did not exist when the project was opened; it is
  // kept, shown as missing and saved back like any other.
  bool Missing() const { return m_missing; }
  void SetMissing(bool missing) { m_missing = missing; }
  // An LLVM file older than the C source it is compiled from; cleared when it
  // is compiled again. Not saved.
  bool OutOfDate() const { return m_outOfDate; }
  void SetOutOfDate(bool outOfDate) { m_outOfDate = outOfDate; }
  // A configuration name from the project file that the configuration list
  // lacks (empty: none). The project file gets it back unchanged until the
  // user picks a configuration for the node.
  const std::string& UnlistedConfig() const { return m_unlistedConfig; }
  void SetUnlistedConfig(std::string name) { m_unlistedConfig = std::move(name); }
  // A file a build made (an LLVM file, an ASSM source, an object): the source
  // it was made from, as that source's node names it. Empty for a file the
  // user added.
  const std::string& MadeFrom() const { return m_madeFrom; }
  void SetMadeFrom(std::string source) { m_madeFrom = std::move(source); }
  bool Generated() const { return !m_madeFrom.empty(); }
  // A source the user keeps in the project but out of the build: it is not
  // compiled or assembled. Saved with the project.
  bool Excluded() const { return m_excluded; }
  void SetExcluded(bool excluded) { m_excluded = excluded; }

  TreeNode* Parent() const { return m_parent; }
  int ChildCount() const { return static_cast<int>(m_children.size()); }
  TreeNode* Child(int row) const { return m_children[static_cast<std::size_t>(row)].get(); }
  // Position among the parent's children; 0 for the root.
  int Row() const;

 private:
  friend class ProjectTree;
  TreeNode* m_parent;
  std::string m_text;
  NodeKind m_kind = nkEmpty;
  NodeTag m_tag = -1;
  bool m_missing = false;
  bool m_outOfDate = false;
  bool m_excluded = false;
  std::string m_unlistedConfig;
  std::string m_madeFrom;
  std::vector<std::unique_ptr<TreeNode>> m_children;
};

// Told of every change so a view can follow the tree. Calls come in pairs
// around the change, as Qt's item models expect.
class TreeObserver {
 public:
  virtual ~TreeObserver() = default;
  virtual void BeginInsert(TreeNode* parent, int row) = 0;  // parent null: the root
  virtual void EndInsert() = 0;
  virtual void BeginRemove(TreeNode* parent, int row) = 0;
  virtual void EndRemove() = 0;
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  virtual void TextChanged(TreeNode* node) = 0;
  virtual void SelectionChanged(TreeNode* node) = 0;
  virtual void ExpandRequested(TreeNode* node, bool withDescendants) = 0;
};

// The project tree: at most one root, nodes addressed by their absolute index
// in depth-first pre-order, and one selected node or none.
class ProjectTree {
 public:
  ProjectTree() = default;
  ProjectTree(const ProjectTree&) = delete;
  ProjectTree& operator=(const ProjectTree&) = delete;

  void SetObserver(TreeObserver* observer) { m_observer = observer; }

  int Count() const;
  TreeNode* NodeAt(int absoluteIndex) const;
  int AbsoluteIndex(const TreeNode* node) const;
  TreeNode* Root() const { return m_root.get(); }

  // Makes the root when the tree is empty (parent null), else appends a child.
  TreeNode* AddChild(TreeNode* parent, std::string text);
  // Deletes node with its subtree; a selection inside it is cleared.
  void Delete(TreeNode* node);
  void Clear();
  void SetText(TreeNode* node, std::string text);
  // Puts parent's children in the given order (a permutation of them); a view
  // is told as of a reset. Nothing is told when the order stays.
  void ReorderChildren(TreeNode* parent, const std::vector<TreeNode*>& order);
  // Tells the view that what it shows of a node may have changed.
  void Refresh(TreeNode* node);

  TreeNode* Selected() const { return m_selected; }
  void Select(TreeNode* node);

  // Asks the view to expand a node, one level or with all its descendants.
  void Expand(TreeNode* node, bool withDescendants);

  // The first node in tree order of the given kind, or -1.
  int FindCategory(NodeKind kind) const;

  // Calls fn(TreeNode*) for each node, in tree order, of the given kind, of a
  // kind the predicate accepts (IsFileKind), or of any kind. fn may rename,
  // mark, select and expand nodes; it must not add or delete any.
  template <typename Fn>
  void ForEachNode(NodeKind kind, Fn&& fn) const {
    ForEachNode([kind, &fn](TreeNode* node) {
      if (node->Kind() == kind) fn(node);
    });
  }
  template <typename Fn>
  void ForEachNode(bool (*kindMatches)(NodeKind), Fn&& fn) const {
    ForEachNode([kindMatches, &fn](TreeNode* node) {
      if (kindMatches(node->Kind())) fn(node);
    });
  }
  template <typename Fn>
  void ForEachNode(Fn&& fn) const {
    // By index, so a walk stays safe even if fn breaks the rule above.
    for (int i = 0; i < Count(); ++i) fn(NodeAt(i));
  }
  // The nodes of the given kind (or kinds) in tree order; valid until a node
  // is deleted.
  std::vector<TreeNode*> NodesOfKind(NodeKind kind) const;
  std::vector<TreeNode*> NodesOfKind(bool (*kindMatches)(NodeKind)) const;

  // Changes whenever a node is added, deleted or renamed, so a lookup built
  // from the tree knows when it went stale.
  std::uint64_t Revision() const { return m_revision; }
  // Deletes every placeholder whose parent has the given kind.
  void RemoveEmptyEntry(NodeKind categoryKind);
  // Gives a category without children its placeholder.
  void AddPlaceholderIfEmpty(TreeNode* category);
  // Number of nodes of the given kind in the whole tree.
  int CountKind(NodeKind kind) const;
  // Number of nodes marked missing.
  int CountMissing() const;

 private:
  void EnsureOrder() const;
  bool Contains(const TreeNode* ancestor, const TreeNode* node) const;

  std::unique_ptr<TreeNode> m_root;
  TreeNode* m_selected = nullptr;
  TreeObserver* m_observer = nullptr;
  // Pre-order walk, rebuilt lazily after a change.
  mutable std::vector<TreeNode*> m_order;
  mutable bool m_orderValid = true;
  std::uint64_t m_revision = 0;
};

}  // namespace vornel
