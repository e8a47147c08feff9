#include "toolchain/clean.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "platform/files.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/compile_database.h"
#include "toolchain/object_list_harvest.h"
#include "toolchain/output_paths.h"
#include "toolchain/tool_commands.h"

namespace vornel {

namespace {

std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

bool Made(NodeKind kind) { return kind == nkLlvmFile || kind == nkAssmSource || kind == nkBinary; }

}  // namespace

std::vector<std::string> CleanFiles(const Workspace& workspace) {
  const ProjectTree& tree = workspace.Tree();
  // The user's own files: never deleted.
  std::unordered_set<std::string> own;
  tree.ForEachNode([&](const TreeNode* node) {
    const NodeKind kind = node->Kind();
    if (kind == nkCSource || ((kind == nkAssmSource || kind == nkBinary) && !node->Generated()))
      own.insert(Normal(workspace.ResolvedPath(node->Text())));
  });
  std::vector<std::string> files;
  std::unordered_set<std::string> listed;
  const auto add = [&](const std::string& path) {
    const std::string file = Normal(path);
    if (own.contains(file) || !FileExists(file) || !listed.insert(file).second) return;
    files.push_back(file);
  };
  // An assembler's files for an ASSM source a build made: beside it.
  const auto addAssembled = [&](const std::string& asmPath) {
    const std::string log = ChangeFileExt(asmPath, ".log");
    const std::string list = ObjectListPath(log);
    if (FileExists(list)) {
      try {
        const std::string folder = ExtractFilePath(list);
        for (const ObjectListItem& item : ObjectListItems(ReadTextLines(list))) {
          // A name with a separator names no file of this list's own.
          if (item.name.find('/') != std::string::npos) continue;
          add(folder + item.name + ".BIN");
          add(folder + item.name + ".LST");
        }
      } catch (const VornelError&) {
        // An unreadable list: its objects are not known, and stay.
      }
    }
    add(list);
    add(log);
  };
  // A converter set or not: an earlier build may have converted.
  tree.ForEachNode(nkCSource, [&](const TreeNode* node) {
    const std::string llvm = LlvmOutputPath(workspace, node->Text());
    add(llvm);
    add(DependencyFilePath(llvm));
    const std::string asmPath = ConvertedAsmPath(workspace, Normal(llvm));
    addAssembled(asmPath);
    add(asmPath);
  });
  // An assembly of the user's own ASSM source leaves its log and object list.
  tree.ForEachNode(nkAssmSource, [&](const TreeNode* node) {
    if (node->Generated()) return;
    const std::string log = AssemblerLogPath(workspace, node->Text());
    add(ObjectListPath(log));
    add(log);
  });
  tree.ForEachNode([&](const TreeNode* node) {
    if (!Made(node->Kind()) || !node->Generated()) return;
    const std::string file = workspace.ResolvedPath(node->Text());
    if (node->Kind() == nkAssmSource) addAssembled(file);
    if (node->Kind() == nkLlvmFile) add(DependencyFilePath(file));
    add(file);
  });
  if (!ProcessNameRefusal(workspace)) {
    for (ProjectOutput output : {ProjectOutput::kProcessFile, ProjectOutput::kBuildState, ProjectOutput::kBuildLog})
      add(ProjectOutputPath(workspace, output));
  }
  add(CompileDatabasePath(workspace));
  return files;
}

CleanResult Clean(Workspace& workspace, bool dryRun) {
  CleanResult result;
  const std::vector<std::string> files = CleanFiles(workspace);
  std::vector<TreeNode*> made;
  workspace.Tree().ForEachNode([&made](TreeNode* node) {
    if (Made(node->Kind()) && node->Generated()) made.push_back(node);
  });
  if (dryRun) {
    result.deleted = files;
    result.itemsRemoved = static_cast<int>(made.size());
    return result;
  }
  for (const std::string& file : files) {
    if (RemoveFile(file))
      result.deleted.push_back(file);
    else
      result.failures.push_back("cannot delete " + file + ": " + std::strerror(errno));
  }
  // The folders builds made below the output folder go once empty; a folder
  // with anything else in it stays.
  if (!workspace.Options().outputFolder.empty() && OutputFolderProblem(workspace.Options().outputFolder).empty()) {
    std::vector<std::string> folders;
    for (const std::string& file : result.deleted) {
      const std::string top = Normal(OutputFolderPath(workspace));
      for (std::string folder = ExtractFilePath(file); folder.size() >= top.size() && folder.starts_with(top);) {
        folders.push_back(folder);
        std::string up = folder.substr(0, folder.size() - 1);
        folder = ExtractFilePath(up);
      }
    }
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) (void)RemoveEmptyDir(folder);
  }
  // The made items leave the tree; export entries and the entry point
  // selector keep their object positions, which the next build fills the same
  // way (made objects stand after the user's own, in source order).
  ProjectTree& tree = workspace.Tree();
  TreeNode* selected = tree.Selected();
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    TreeNode* node = *it;
    if (node == selected || (selected && selected->Parent() == node)) selected = node->Parent();
    if (node->Kind() == nkBinary) {
      const auto binaries = tree.NodesOfKind(nkBinary);
      const auto at = std::find(binaries.begin(), binaries.end(), node);
      workspace.EraseObjectName(static_cast<std::size_t>(at - binaries.begin()));
      workspace.Slots().Release(node->Tag());
    }
    TreeNode* category = node->Parent();
    tree.Delete(node);
    tree.AddPlaceholderIfEmpty(category);
    ++result.itemsRemoved;
  }
  if (!made.empty()) workspace.MarkModified();
  tree.Select(selected);
  workspace.MadeFrom().clear();
  return result;
}

}  // namespace vornel
