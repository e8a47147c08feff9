#include "toolchain/pending_poll.h"

#include <optional>

#include "platform/files.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/object_list_harvest.h"
#include "toolchain/pending_entry.h"

namespace vornel {

int PendingCount(const Workspace& workspace) { return static_cast<int>(workspace.PendingList().size()); }

PollResult PendingPoll::TmrTimer(Workspace& workspace) {
  const std::vector<std::string>& pending = workspace.PendingList();
  std::optional<std::size_t> ready;
  std::optional<std::size_t> readyFailed;
  for (std::size_t i = 0; i < pending.size() && !ready; ++i) {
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
  const std::string entryText = pending[index];
  const PendingEntry entry = ParsePendingEntry(entryText);
  PollResult result;
  result.path = entry.path;
  result.kind = entry.kind;

  ProjectTree& tree = workspace.Tree();
  if (entry.kind == nkLlvmFiles) {
    const int category = tree.FindCategory(nkLlvmFiles);
    if (category > 0) {
      TreeNode* node = tree.AddChild(tree.NodeAt(category), entry.path);
      node->SetKind(nkLlvmFile);
      node->SetTag(entry.tag);
      tree.RemoveEmptyEntry(nkLlvmFiles);
      workspace.MarkModified();
      result.treeChanged = true;
    }
  } else if (entry.kind == nkBinaries) {
    try {
      HarvestResult harvest = HarvestObjectList(workspace, entry.path);
      result.treeChanged = harvest.added > 0;
      result.refused = std::move(harvest.refused);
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
  pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
  result.handled = true;
  return result;
}

}  // namespace vornel
