#include "toolchain/object_list_harvest.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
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
// the window: only regular files count as tool outputs.
bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool HasBinary(const ProjectTree& tree, const std::string& path) {
  for (int i = 0; i < tree.Count(); ++i) {
    const TreeNode* node = tree.NodeAt(i);
    if (node->Kind() == nkBinary && node->Text() == path) return true;
  }
  return false;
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
  for (const ObjectListItem& item : ObjectListItems(lines)) {
    // The object files lie beside the list; a name with a separator would
    // let the tool's output point anywhere.
    if (item.name.find(kPathDelim) != std::string::npos) continue;
    const std::string objectPath = folder + item.name + ".BIN";
    if (!IsRegularFile(objectPath)) continue;
    if (HasBinary(tree, objectPath)) continue;
    if (!Workspace::IsStorablePath(objectPath)) {
      result.refused.push_back(objectPath);
      continue;
    }
    const int category = tree.FindCategory(nkBinaries);
    if (category > 0) {
      workspace.AddBinaryObject(tree.NodeAt(category), objectPath, workspace.ConfigIndexByName(item.config));
      ++result.added;
    }
    tree.RemoveEmptyEntry(nkBinaries);
  }
  return result;
}

}  // namespace vornel
