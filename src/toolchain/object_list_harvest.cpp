#include "toolchain/object_list_harvest.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/object_slots.h"
#include "project/workspace.h"
#include "text/error.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

constexpr int kBlockLines = 5;

bool StartsBlock(const std::string& line) {
  const auto blank = line.find(' ');
  if (blank == std::string::npos) return false;
  const auto number = ParseInteger(std::string_view(line).substr(0, blank));
  return number && *number >= 0;
}

std::string TextAfter(const std::string& line, char mark) {
  const auto at = line.find(mark);
  return at == std::string::npos ? line : line.substr(at + 1);
}

// A FIFO or device at a tool's output path would block the read, and with it
// the window: only regular files count as tool outputs. Their size comes with
// the same look, one system call per object.
std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  const FileStamp stamp = StampOf(path);
  if (!stamp.exists) return std::nullopt;
  return static_cast<std::uint64_t>(stamp.size);
}

// Every binary object's node by the file it names, however stored: found
// once, so a harvest of n objects stays linear.
std::unordered_map<std::string, TreeNode*> KnownBinaries(const Workspace& workspace) {
  std::unordered_map<std::string, TreeNode*> known;
  const ProjectTree& tree = workspace.Tree();
  const int count = tree.Count();
  for (int i = 0; i < count; ++i) {
    TreeNode* node = tree.NodeAt(i);
    if (node->Kind() == nkBinary) known.emplace(workspace.ResolvedPath(node->Text()), node);
  }
  return known;
}

}  // namespace

std::string ObjectListPath(std::string_view logPath) { return ChangeFileExt(logPath, ".obj"); }

std::vector<ObjectListItem> ObjectListItems(const std::vector<std::string>& lines) {
  std::vector<ObjectListItem> items;
  for (std::size_t j = 0; j + kBlockLines <= lines.size(); ++j) {
    if (!StartsBlock(lines[j]) || lines[j + 1] != "\tObject") continue;
    items.push_back({TextAfter(lines[j], ' '), TextAfter(lines[j + 3], '=')});
  }
  return items;
}

HarvestResult HarvestObjectList(Workspace& workspace, const std::string& logPath) {
  HarvestResult result;
  const std::string listPath = ObjectListPath(logPath);
  if (!FileExists(listPath)) return result;
  // Refuses a FIFO or a device at the list's path rather than waiting on it.
  const std::vector<std::string> lines = ReadTextLines(listPath);

  ProjectTree& tree = workspace.Tree();
  const std::string folder = ExtractFilePath(listPath);
  const int categoryIndex = tree.FindCategory(nkBinaries);
  TreeNode* category = categoryIndex > 0 ? tree.NodeAt(categoryIndex) : nullptr;
  std::unordered_map<std::string, TreeNode*> known = KnownBinaries(workspace);
  // An object named twice in one list is taken once, as its first block says.
  std::unordered_set<const TreeNode*> taken;
  bool listed = false;
  for (const ObjectListItem& item : ObjectListItems(lines)) {
    // The object files lie beside the list; a name with a separator would
    // let the tool's output point anywhere.
    if (item.name.find(kPathDelim) != std::string::npos) continue;
    const std::string objectPath = folder + item.name + ".BIN";
    const auto size = RegularFileSize(objectPath);
    if (!size) continue;
    listed = true;
    if (const auto it = known.find(objectPath); it != known.end()) {
      if (!taken.insert(it->second).second) continue;
      // Built again: the node stays, its descriptor follows the new file.
      if (ObjectDescriptor* descriptor = workspace.Slots().At(it->second->Tag())) {
        descriptor->SetLength(ObjectLengthUnits(*size));
        workspace.SetNodeConfig(*it->second, workspace.ConfigIndexByName(item.config));
        it->second->SetMissing(false);  // a file missing at opening may be built now
        tree.Refresh(it->second);
        ++result.refreshed;
      }
      continue;
    }
    if (!Workspace::IsStorablePath(objectPath)) {
      result.refused.push_back(objectPath);
      continue;
    }
    if (!category) continue;
    TreeNode* node = workspace.AddBinaryObject(category, workspace.StoredPath(objectPath),
                                               workspace.ConfigIndexByName(item.config), size);
    known.emplace(objectPath, node);
    taken.insert(node);
    ++result.added;
  }
  if (listed) tree.RemoveEmptyEntry(nkBinaries);
  return result;
}

}  // namespace vornel
