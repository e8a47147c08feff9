#include "toolchain/pending_poll.h"

#include <optional>

#include "platform/files.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/object_list_harvest.h"
#include "toolchain/pending_entry.h"
#include "toolchain/tool_runs.h"

namespace vornel {

namespace {

// A category node, looked up among the root's children first: the tree order
// that FindCategory reads is rebuilt after every added node.
TreeNode* CategoryNode(const ProjectTree& tree, NodeKind kind) {
  if (const TreeNode* root = tree.Root()) {
    for (int i = 0; i < root->ChildCount(); ++i) {
      if (root->Child(i)->Kind() == kind) return root->Child(i);
    }
  }
  const int index = tree.FindCategory(kind);
  return index > 0 ? tree.NodeAt(index) : nullptr;
}

// A placeholder only stands in an empty category, so it can only be there
// while the category holds at most the placeholder and the node just added.
bool MayHoldPlaceholder(const TreeNode& category) {
  if (category.ChildCount() > 2) return false;
  for (int i = 0; i < category.ChildCount(); ++i) {
    if (category.Child(i)->Kind() == nkEmpty) return true;
  }
  return false;
}

}  // namespace

std::string PendingPoll::JoinFailure(const std::string& entry) const {
  const auto it = m_failed.find(entry);
  return it == m_failed.end() ? std::string() : it->second;
}

const JoinOutcome* PendingPoll::Joined(const std::string& entry) const {
  const auto it = m_joined.find(entry);
  return it == m_joined.end() ? nullptr : &it->second;
}

TreeNode* PendingPoll::FileNode(FileIndex& index, const Workspace& workspace, const TreeNode& category,
                                 const std::string& path) {
  const ProjectTree& tree = workspace.Tree();
  // A project saved elsewhere resolves its stored paths differently.
  const std::string folder = workspace.ResolvedPath(".");
  if (index.tree != &tree || index.category != &category || index.revision != tree.Revision() ||
      index.folder != folder) {
    index.nodes.clear();
    for (int i = 0; i < category.ChildCount(); ++i) {
      TreeNode* child = category.Child(i);
      // The first node of a path wins, as a scan from the top would find it.
      if (child->Kind() != nkEmpty) index.nodes.emplace(workspace.ResolvedPath(child->Text()), child);
    }
    index.tree = &tree;
    index.category = &category;
    index.revision = tree.Revision();
    index.folder = folder;
  }
  const auto it = index.nodes.find(path);
  return it == index.nodes.end() ? nullptr : it->second;
}

void PendingPoll::NoteFileNode(FileIndex& index, const Workspace& workspace, const TreeNode& category,
                               TreeNode* node) {
  const ProjectTree& tree = workspace.Tree();
  // Only an index that was current before this node was added stays current with it.
  if (index.tree != &tree || index.category != &category || index.revision + 1 != tree.Revision()) return;
  index.nodes.emplace(workspace.ResolvedPath(node->Text()), node);
  index.revision = tree.Revision();
}

int PendingCount(const Workspace& workspace) { return static_cast<int>(workspace.PendingList().size()); }

PollResult PendingPoll::TmrTimer(Workspace& workspace) {
  const std::vector<std::string>& pending = workspace.PendingList();
  std::optional<std::size_t> ready;
  std::optional<std::size_t> readyFailed;
  for (std::size_t i = 0; i < pending.size() && !ready; ++i) {
    if (m_runs && m_runs->IsRunning(pending[i])) continue;
    const bool failedBefore = m_failed.count(pending[i]) != 0;
    if (failedBefore && readyFailed) continue;
    if (!FileExists(ParsePendingEntry(pending[i]).path)) continue;
    if (failedBefore)
      readyFailed = i;
    else
      ready = i;
  }
  if (ready) return Handle(workspace, *ready);
  if (readyFailed) return Handle(workspace, *readyFailed);
  return {};
}

PollResult PendingPoll::Handle(Workspace& workspace, std::size_t index) {
  std::vector<std::string>& pending = workspace.PendingList();
  PollResult result = Join(workspace, pending[index]);
  if (result.handled) pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
  return result;
}

int PendingPoll::TakeReady(Workspace& workspace, const std::function<bool(const PollResult&)>& onHandled,
                           const std::function<void(const std::string&)>& onError) {
  std::vector<std::string>& pending = workspace.PendingList();
  std::vector<bool> handled(pending.size(), false);
  int count = 0;
  const auto join = [&](std::size_t i) {
    try {
      // A copy: the entry is looked up by text while the list is read.
      const PollResult result = Join(workspace, std::string(pending[i]));
      if (!result.handled) return true;
      handled[i] = true;
      ++count;
      return !onHandled || onHandled(result);
    } catch (const VornelError& error) {
      if (onError) onError(error.what());
      return true;
    }
  };
  // As with TmrTimer: an entry that failed before waits until no other is ready.
  std::optional<std::size_t> readyFailed;
  bool goOn = true;
  for (std::size_t i = 0; i < pending.size() && goOn; ++i) {
    if (m_runs && m_runs->IsRunning(pending[i])) continue;
    const bool failedBefore = m_failed.count(pending[i]) != 0;
    if (failedBefore && readyFailed) continue;
    if (!m_knownReady.erase(pending[i]) && !FileExists(ParsePendingEntry(pending[i]).path)) continue;
    if (failedBefore)
      readyFailed = i;
    else
      goOn = join(i);
  }
  if (goOn && readyFailed) join(*readyFailed);
  // Only good for the pass right after it was said; a pass its caller cut
  // short keeps them for the entries it did not reach.
  if (goOn) m_knownReady.clear();
  if (count > 0) {
    std::size_t i = 0;
    std::erase_if(pending, [&](const std::string&) { return handled[i++]; });
  }
  return count;
}

PollResult PendingPoll::Join(Workspace& workspace, const std::string& entryText) {
  const PendingEntry entry = ParsePendingEntry(entryText);
  PollResult result;
  result.path = entry.path;
  result.kind = entry.kind;
  result.entry = entryText;

  ProjectTree& tree = workspace.Tree();
  // A join changes one category only: the indexes of the others that were
  // current stay current, or a build joining n results rebuilds them n times.
  const std::uint64_t revisionBefore = tree.Revision();
  const auto keepCurrent = [&](FileIndex& index) {
    if (index.tree == &tree && index.revision == revisionBefore) index.revision = tree.Revision();
  };
  const auto madeFromIt = workspace.MadeFrom().find(entry.path);
  const std::string madeFrom = madeFromIt == workspace.MadeFrom().end() ? std::string() : madeFromIt->second;
  if (entry.kind == nkLlvmFiles || entry.kind == nkAssmSources) {
    const bool llvm = entry.kind == nkLlvmFiles;
    if (TreeNode* parent = CategoryNode(tree, entry.kind)) {
      FileIndex& index = llvm ? m_llvmIndex : m_asmIndex;
      if (TreeNode* known = FileNode(index, workspace, *parent, entry.path)) {
        if (llvm) workspace.SetNodeConfig(*known, entry.tag);
        known->SetMissing(false);  // a file missing at opening may be built now
        // A compile's output is a made file; an ASSM source the user added stays theirs.
        if (!madeFrom.empty() && (llvm || known->Generated()) && known->MadeFrom() != madeFrom) {
          known->SetMadeFrom(madeFrom);
          workspace.MarkModified();
        }
        tree.Refresh(known);
      } else {
        TreeNode* node = tree.AddChild(parent, workspace.StoredPath(entry.path));
        node->SetKind(llvm ? nkLlvmFile : nkAssmSource);
        node->SetTag(llvm ? entry.tag : -1);
        node->SetMadeFrom(madeFrom);
        NoteFileNode(index, workspace, *parent, node);
        if (MayHoldPlaceholder(*parent)) tree.RemoveEmptyEntry(entry.kind);
        workspace.MarkModified();
      }
      result.treeChanged = true;
      keepCurrent(llvm ? m_asmIndex : m_llvmIndex);
      keepCurrent(m_binaryIndex);
    }
  } else if (entry.kind == nkBinaries) {
    try {
      HarvestResult harvest = HarvestObjectList(workspace, entry.path, madeFrom, &m_binaryIndex);
      // A removal may take more than an object with it.
      if (harvest.removed == 0) {
        keepCurrent(m_llvmIndex);
        keepCurrent(m_asmIndex);
      }
      result.treeChanged = harvest.added > 0 || harvest.refreshed > 0 || harvest.removed > 0;
      result.refused = std::move(harvest.refused);
      result.listPath = harvest.listPath;
      result.incomplete = harvest.incomplete;
      for (const HarvestWarning& warning : harvest.warnings)
        result.warnings.push_back(HarvestWarningText(warning, harvest.listPath));
      m_joined[entryText] = JoinOutcome{result.warnings, result.incomplete};
    } catch (const VornelError& error) {
      // Stays pending; a failure already reported is retried silently.
      auto [it, first] = m_failed.try_emplace(entryText, error.what());
      if (first || it->second != error.what()) {
        it->second = error.what();
        throw;
      }
      return {};
    }
  }

  m_failed.erase(entryText);
  result.handled = true;
  return result;
}

}  // namespace vornel
