/*
 * Puts the made items of the LLVM, ASSM and binary categories in order after a build. A first pass
 * changes nothing and returns an empty result when every item already stands by its source's rank
 * and every made item names a listed source. Otherwise the made items of unlisted sources leave,
 * then each category is stable-sorted by rank. For binaries, the object names, the entry point
 * selector and the export entries follow their objects to their new positions.
 */
#include "project/generated_items.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "project/entries.h"
#include "project/removal.h"
#include "project/workspace.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

TreeNode* CategoryOf(const ProjectTree& tree, NodeKind kind) {
  const int index = tree.FindCategory(kind);
  return index > 0 ? tree.NodeAt(index) : nullptr;
}

// Each source's place in the list, its first listing counting; one table, no copies.
class SourceRanks {
 public:
  // Holds the caller's vector by reference, so the vector must outlive the table. A repeated
  // source probes to the slot its first listing filled and keeps that rank.
  explicit SourceRanks(const std::vector<std::string_view>& sources) : m_sources(sources) {
    // Takes the smallest power of two from 16 that is at least twice the count, so the mask works,
    // the table stays at most half full and every probe ends; 20 sources give 64 slots.
    std::size_t size = 16;
    while (size < 2 * sources.size()) size *= 2;
    m_slots.assign(size, 0);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      std::size_t slot = Probe(sources[i]);
      if (m_slots[slot] == 0) m_slots[slot] = i + 1;
    }
  }
  // Its place plus one; 0 when it is not listed.
  std::size_t Of(std::string_view source) const { return m_slots[Probe(source)]; }

 private:
  // Linear probing: steps on from the hash slot past other sources until it meets this source or
  // an empty slot (0).
  std::size_t Probe(std::string_view source) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(source) & mask;
    while (m_slots[slot] != 0 && m_sources[m_slots[slot] - 1] != source) slot = (slot + 1) & mask;
    return slot;
  }
  const std::vector<std::string_view>& m_sources;
  std::vector<std::size_t> m_slots;
};

bool IsMade(NodeKind kind) { return kind == nkLlvmFile || kind == nkAssmSource || kind == nkBinary; }

}  // namespace

GeneratedItemsResult OrderGeneratedItems(Workspace& workspace, const std::vector<std::string_view>& sources) {
  GeneratedItemsResult result;
  ProjectTree& tree = workspace.Tree();
  const SourceRanks rank(sources);
  // The rank of a made item's source; 0 for an item the user added and for a made item whose
  // source is not listed.
  const auto key = [&rank](const TreeNode* node) { return node->Generated() ? rank.Of(node->MadeFrom()) : 0; };

  // Most builds leave every item where it stands: look before moving anything.
  bool arranged = true;
  for (NodeKind kind : {nkLlvmFiles, nkAssmSources, nkBinaries}) {
    const TreeNode* category = CategoryOf(tree, kind);
    if (!category) continue;
    std::size_t last = 0;
    for (int i = 0; arranged && i < category->ChildCount(); ++i) {
      const TreeNode* node = category->Child(i);
      const std::size_t place = key(node);
      // Out of order when a rank drops, as in ranks 1, 3, 2; a made item of rank 0 names a source
      // that is gone.
      if (place < last || (node->Generated() && IsMade(node->Kind()) && place == 0)) arranged = false;
      last = place;
    }
  }
  if (arranged) {
    // A made item elsewhere in the tree may still name a source that is gone.
    tree.ForEachNode([&](const TreeNode* node) {
      if (arranged && IsMade(node->Kind()) && node->Generated() && rank.Of(node->MadeFrom()) == 0) arranged = false;
    });
    if (arranged) return result;
  }

  // Items of a source that is gone leave first, so the order below sees the rest.
  std::vector<TreeNode*> gone;
  // Collected first and removed afterwards, so no removal changes the tree while ForEachNode walks
  // it.
  tree.ForEachNode([&](TreeNode* node) {
    if (IsMade(node->Kind()) && node->Generated() && rank.Of(node->MadeFrom()) == 0) gone.push_back(node);
  });
  TreeNode* selected = tree.Selected();
  for (TreeNode* node : gone) {
    // The selection is put back after the removals, or cleared when its node was among them.
    if (node == selected) selected = nullptr;
    result.removed.push_back(node->Text());
    RemoveFromProject(workspace, node);
  }
  if (!gone.empty()) tree.Select(selected);

  for (NodeKind kind : {nkLlvmFiles, nkAssmSources, nkBinaries}) {
    TreeNode* category = CategoryOf(tree, kind);
    if (!category) continue;
    std::vector<TreeNode*> order;
    order.reserve(static_cast<std::size_t>(category->ChildCount()));
    for (int i = 0; i < category->ChildCount(); ++i) order.push_back(category->Child(i));
    // The user's items first, as they stand; a source's own items keep their order.
    std::vector<std::pair<std::size_t, TreeNode*>> keyed;
    keyed.reserve(order.size());
    for (TreeNode* node : order) keyed.emplace_back(key(node), node);
    // Stable, so items the user added (rank 0) stay first in their order and each source's items
    // keep theirs: ranks 2, 0, 1, 2 become 0, 1, 2, 2, with the two 2s as they stood.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TreeNode*> sorted;
    sorted.reserve(order.size());
    for (const auto& [place, node] : keyed) sorted.push_back(node);
    if (sorted == order) continue;
    if (kind == nkBinaries) {
      // Object positions are what the export entries and the selector name.
      std::unordered_map<const TreeNode*, int> before;
      int position = 0;
      for (const TreeNode* node : order) {
        if (node->Kind() == nkBinary) before.emplace(node, position++);
      }
      std::vector<int> newPosition(static_cast<std::size_t>(position), -1);
      std::vector<std::string> names(static_cast<std::size_t>(position));
      const std::vector<std::string>& oldNames = workspace.ObjectNames();
      position = 0;
      for (const TreeNode* node : sorted) {
        if (node->Kind() != nkBinary) continue;
        const int old = before.at(node);
        // Maps each old place to its new one: objects A, B, C sorted to C, A, B give newPosition
        // 1, 2, 0.
        newPosition[static_cast<std::size_t>(old)] = position;
        if (static_cast<std::size_t>(old) < oldNames.size())
          names[static_cast<std::size_t>(position)] = oldNames[static_cast<std::size_t>(old)];
        ++position;
      }
      // A place outside the table, such as a selector of -1, stays as it is.
      const auto moved = [&newPosition](int old) {
        return old >= 0 && static_cast<std::size_t>(old) < newPosition.size() ? newPosition[static_cast<std::size_t>(old)]
                                                                                : old;
      };
      if (oldNames.size() == newPosition.size()) workspace.RestoreObjectNames(std::move(names));
      int& selector = workspace.Settings().entrySelector;
      selector = moved(selector);
      for (std::string& entry : workspace.ExportList()) {
        const auto object = ParseInteger(SplitExportEntry(entry).object);
        if (object && moved(*object) != *object) entry = ExportWithObject(entry, moved(*object));
      }
    }
    tree.ReorderChildren(category, sorted);
    result.reordered = true;
  }
  if (!result.removed.empty() || result.reordered) workspace.MarkModified();
  return result;
}

}  // namespace vornel
