#include "toolchain/object_list_harvest.h"

#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/atomic_file.h"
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

constexpr std::string_view kOutside = "outside the object list's folder";

std::string SystemReason(int error) { return std::string("cannot be read: ") + std::strerror(error); }

// The size of an object file that may join, or why it may not. The file must
// resolve inside realFolder (ending with a separator): an assembler's output,
// or a project from elsewhere, must not carry other files into the process
// file through a link. A FIFO or device would block the read, and with it the
// window: only regular files count.
std::variant<std::uint64_t, std::string> CheckObjectFile(const std::string& name, const std::string& path,
                                                        const std::string& realFolder) {
  if (HasPathDelimiter(name) || name == "." || name == "..") return std::string(kOutside);
  const FileCheck check = CheckFileInside(path, realFolder);
  switch (check.kind) {
    case FileCheck::Kind::kRegular:
      return check.size;
    case FileCheck::Kind::kMissing:
      return std::string("missing");
    case FileCheck::Kind::kDanglingLink:
      return "missing (a link to " + check.target + ")";
    case FileCheck::Kind::kOutside:
      return std::string(kOutside) + (check.link ? " (a link to " + check.target + ")" : std::string());
    case FileCheck::Kind::kFolder:
      return std::string("a folder");
    case FileCheck::Kind::kNotRegular:
      return std::string(kNotRegularFile);
    case FileCheck::Kind::kUnreadable:
      break;
  }
  return SystemReason(check.error);
}

// Every binary object's node by the file it names, however stored: found
// once, so a harvest of n objects stays linear.
std::unordered_map<std::string, TreeNode*> KnownBinaries(const Workspace& workspace) {
  std::unordered_map<std::string, TreeNode*> known;
  workspace.Tree().ForEachNode(
      nkBinary, [&](TreeNode* node) { known.emplace(workspace.ResolvedPath(node->Text()), node); });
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

std::string HarvestWarningText(const HarvestWarning& warning, const std::string& listPath) {
  if (warning.object.empty()) return "object list \"" + listPath + "\": " + warning.reason;
  return "object \"" + warning.object + "\" left out: " + warning.reason;
}

HarvestResult HarvestObjectList(Workspace& workspace, const std::string& logPath) {
  HarvestResult result;
  const std::string listPath = ObjectListPath(logPath);
  result.listPath = listPath;
  if (PathIsMissing(listPath)) {
    // A run that wrote no list has no objects to give; said, not failed.
    result.warnings.push_back({{}, "missing"});
    return result;
  }
  if (IsDirectory(listPath)) {
    // Waiting will not make it readable: the run's objects are lost. Anything
    // else that cannot be read is the error below, tried again later.
    result.warnings.push_back({{}, "a folder"});
    result.incomplete = true;
    return result;
  }
  const std::vector<std::string> lines = ReadTextLines(listPath);
  const std::vector<ObjectListItem> items = ObjectListItems(lines);
  if (items.empty()) {
    result.warnings.push_back({{}, "names no object"});
    return result;
  }

  ProjectTree& tree = workspace.Tree();
  const std::string folder = ExtractFilePath(listPath);
  std::string realFolder = RealPath(folder.empty() ? std::string(".") : folder).value_or(folder);
  realFolder = IncludeTrailingDelimiter(realFolder);
  const int categoryIndex = tree.FindCategory(nkBinaries);
  TreeNode* category = categoryIndex > 0 ? tree.NodeAt(categoryIndex) : nullptr;
  std::unordered_map<std::string, TreeNode*> known = KnownBinaries(workspace);
  // An object named twice in one list is taken once, as its first block says.
  std::unordered_set<const TreeNode*> taken;
  std::unordered_set<std::string> leftOut;
  bool listed = false;
  for (const ObjectListItem& item : items) {
    const std::string objectPath = folder + item.name + ".BIN";
    const auto checked = CheckObjectFile(item.name, objectPath, realFolder);
    if (const auto* reason = std::get_if<std::string>(&checked)) {
      if (leftOut.insert(item.name).second) result.warnings.push_back({item.name, *reason});
      result.incomplete = true;
      continue;
    }
    const std::uint64_t size = std::get<std::uint64_t>(checked);
    listed = true;
    if (const auto it = known.find(objectPath); it != known.end()) {
      if (!taken.insert(it->second).second) continue;
      // Built again: the node stays, its descriptor follows the new file.
      if (ObjectDescriptor* descriptor = workspace.Slots().At(it->second->Tag())) {
        descriptor->SetLength(ObjectLengthUnits(size));
        workspace.SetNodeConfig(*it->second, workspace.ConfigIndexByName(item.config));
        it->second->SetMissing(false);  // a file missing at opening may be built now
        tree.Refresh(it->second);
        ++result.refreshed;
      }
      continue;
    }
    if (!Workspace::IsStorablePath(objectPath)) {
      result.refused.push_back(objectPath);
      result.incomplete = true;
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
