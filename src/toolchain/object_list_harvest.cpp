#include "toolchain/object_list_harvest.h"

#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "formats/object_file.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/object_slots.h"
#include "project/removal.h"
#include "project/workspace.h"
#include "toolchain/tool_commands.h"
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

// The size of an object file that may join, or why it may not: a plain name,
// and a file that OpenObjectFile takes from the list's folder.
std::variant<std::uint64_t, ObjectFileRefusal> CheckObjectFile(const std::string& name, const std::string& path,
                                                               const std::string& realFolder) {
  if (HasPathDelimiter(name) || name == "." || name == "..")
    return ObjectFileRefusal{std::string(kOutsideListFolder), true};
  auto opened = OpenObjectFile(path, realFolder);
  if (auto* refusal = std::get_if<ObjectFileRefusal>(&opened)) return std::move(*refusal);
  return std::get<OpenedFile>(opened).size;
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
  if (warning.ofList) return "object list \"" + listPath + "\": " + warning.reason;
  return "object \"" + warning.object + "\" left out: " + warning.reason;
}

HarvestResult HarvestObjectList(Workspace& workspace, const std::string& logPath, const std::string& madeFrom,
                                FileIndex* index) {
  HarvestResult result;
  const std::string listPath = ObjectListPath(logPath);
  result.listPath = listPath;
  if (PathIsMissing(listPath)) {
    // A run that wrote no list has no objects to give; said, not failed.
    result.warnings.push_back({{}, "missing", true});
    return result;
  }
  if (IsDirectory(listPath)) {
    // Waiting will not make it readable: the run's objects are lost. Anything
    // else that cannot be read is the error below, tried again later.
    result.warnings.push_back({{}, "a folder", true});
    result.incomplete = true;
    return result;
  }
  const std::vector<std::string> lines = ReadTextLines(listPath);
  const std::vector<ObjectListItem> items = ObjectListItems(lines);
  if (items.empty()) {
    result.warnings.push_back({{}, "names no object", true});
    return result;
  }

  ProjectTree& tree = workspace.Tree();
  const std::string folder = ExtractFilePath(listPath);
  std::string realFolder = RealPath(folder.empty() ? std::string(".") : folder).value_or(folder);
  realFolder = IncludeTrailingDelimiter(realFolder);
  // The categories sit below the root; a walk of the whole tree per harvest
  // made a build that joins n results cost n squared.
  TreeNode* category = nullptr;
  if (const TreeNode* root = tree.Root()) {
    for (int i = 0; i < root->ChildCount() && !category; ++i) {
      if (root->Child(i)->Kind() == nkBinaries) category = root->Child(i);
    }
  }
  if (!category) {
    const int categoryIndex = tree.FindCategory(nkBinaries);
    category = categoryIndex > 0 ? tree.NodeAt(categoryIndex) : nullptr;
  }
  FileIndex own;
  FileIndex& cache = index ? *index : own;
  const std::string projectFolder = workspace.ResolvedPath(".");
  if (cache.tree != &tree || cache.revision != tree.Revision() || cache.folder != projectFolder || !index) {
    cache.nodes = KnownBinaries(workspace);
    cache.tree = &tree;
    cache.folder = projectFolder;
  }
  std::unordered_map<std::string, TreeNode*>& known = cache.nodes;
  // An object named twice in one list is taken once, as its first block says.
  std::unordered_set<const TreeNode*> taken;
  std::unordered_set<std::string> leftOut;
  bool listed = false;
  for (const ObjectListItem& item : items) {
    const std::string objectPath = folder + item.name + ".BIN";
    const auto checked = CheckObjectFile(item.name, objectPath, realFolder);
    if (const auto* refusal = std::get_if<ObjectFileRefusal>(&checked)) {
      result.incomplete = true;
      if (!leftOut.insert(item.name).second) continue;
      const auto it = known.find(objectPath);
      // A missing or unreadable file may come back; its node stays, marked as the load marks it.
      if (!refusal->refused || it == known.end() || taken.contains(it->second)) {
        result.warnings.push_back({item.name, refusal->reason});
        continue;
      }
      // It joined in an earlier build; its file can no longer be taken, so
      // neither the tree nor the image may keep it.
      TreeNode* const selected = tree.Selected();
      TreeNode* const node = it->second;
      known.erase(it);
      RemoveFromProject(workspace, node);
      if (selected != node) tree.Select(selected);
      ++result.removed;
      result.warnings.push_back({item.name, refusal->reason + "; it leaves the project"});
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
        // An object the user added stays theirs.
        if (!madeFrom.empty() && it->second->Generated()) it->second->SetMadeFrom(madeFrom);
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
    node->SetMadeFrom(madeFrom);
    known.emplace(objectPath, node);
    taken.insert(node);
    ++result.added;
  }
  if (listed) {
    bool placeholder = !category;
    for (int i = 0; category && i < category->ChildCount() && !placeholder; ++i)
      placeholder = category->Child(i)->Kind() == nkEmpty;
    if (placeholder) tree.RemoveEmptyEntry(nkBinaries);
  }
  // Every change since the index was made is in it.
  cache.revision = tree.Revision();
  return result;
}

namespace {

// Harvested objects by the one folder rule, and those of them whose every
// ASSM source in that folder is excluded from the build.
struct HarvestedFolders {
  HarvestedObjects harvested;
  ExcludedObjects excluded;
};

HarvestedFolders HarvestedFoldersOf(const Workspace& workspace) {
  struct Folder {
    std::string real;
    bool included = false;  // some ASSM source of the folder is in the build
  };
  // Each list's folder, by its text and resolved.
  std::unordered_map<std::string, Folder> folders;
  for (const TreeNode* node : workspace.Tree().NodesOfKind(nkAssmSource)) {
    const std::string folder = ExtractFilePath(ObjectListPath(AssemblerLogPath(workspace, node->Text())));
    auto [it, added] = folders.try_emplace(folder);
    it->second.included = it->second.included || !node->Excluded();
    if (!added) continue;
    std::string real = RealPath(folder.empty() ? std::string(".") : folder).value_or(folder);
    if (!real.ends_with(kPathDelim)) real += kPathDelim;
    it->second.real = std::move(real);
  }
  HarvestedFolders result;
  std::unordered_set<std::string> excludedSources;
  for (const TreeNode* node : workspace.Tree().NodesOfKind(nkCSource))
    if (node->Excluded()) excludedSources.insert(node->Text());
  if (folders.empty() && excludedSources.empty()) return result;
  for (const TreeNode* node : workspace.Tree().NodesOfKind(nkBinary)) {
    std::string path = workspace.ResolvedPath(node->Text());
    // What a build made from an excluded C source, even before a build takes it out of the project.
    if (node->Generated() && excludedSources.contains(node->MadeFrom())) result.excluded.insert(path);
    if (!path.ends_with(".BIN")) continue;
    if (const auto it = folders.find(ExtractFilePath(path)); it != folders.end()) {
      if (!it->second.included) result.excluded.insert(path);
      result.harvested.emplace(std::move(path), it->second.real);
    }
  }
  return result;
}

}  // namespace

HarvestedObjects HarvestedObjectsOf(const Workspace& workspace) {
  return HarvestedFoldersOf(workspace).harvested;
}

ExcludedObjects ExcludedObjectsOf(const Workspace& workspace) {
  return HarvestedFoldersOf(workspace).excluded;
}

ProcessFileResult CreateProjectProcessFile(Workspace& workspace, MissingObjects missing) {
  const HarvestedFolders folders = HarvestedFoldersOf(workspace);
  return CreateProcessFile(workspace, missing, &folders.harvested, &folders.excluded);
}

}  // namespace vornel
