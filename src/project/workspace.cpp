/*
 * Workspace owns the project tree, the descriptor slots, the name and entry lists and the
 * settings, and its change operations edit them. Each operation that really changes project state
 * ends in MarkModified, which sets the flag and tells the listener; the restore setters skip it. A
 * C source or LLVM file holds its configuration index in its node's tag. A binary object's tag
 * names a slot, and the slot's descriptor holds the index. A configuration name the list lacks
 * stays on the node as its unlisted name. Paths are stored relative to the project folder when
 * they lie inside it, and are resolved back from it for comparisons and disk checks.
 */
#include "project/workspace.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/files.h"
#include "platform/paths.h"
#include "text/error.h"

namespace vornel {

const char* CategoryTitle(NodeKind categoryKind) {
  switch (categoryKind) {
    case nkCSources: return "C-sources";
    case nkLlvmFiles: return "LLVM";
    case nkAssmSources: return "ASSM sources";
    case nkBinaries: return "Binary files";
    case nkExports: return "Exported procedures";
    case nkImports: return "Imported procedures";
    default: return "";
  }
}

std::string ObjectNameOf(const std::string& path) { return FileNameWithoutExt(path); }

bool Workspace::IsStorablePath(const std::string& path) {
  // Any "|", CR or LF anywhere refuses the path, so "a|b.c" is refused; an empty path passes.
  return path.find_first_of("|\r\n") == std::string::npos;
}

std::string Workspace::RefusedPathMessage(const std::string& path) {
  return FormatMessage("Cannot add \"%s\": a file path holding \"|\" or a line break cannot be stored in the project file",
                       {path});
}

void Workspace::MarkModified() {
  m_modified = true;
  if (m_changeListener) m_changeListener();
}

void Workspace::ClearModified() {
  m_modified = false;
  if (m_changeListener) m_changeListener();
}

void Workspace::EditSettings(const std::function<void(ProcessSettings&)>& change) {
  // A copy taken before the callback lets == decide. A callback that writes back the same values
  // marks nothing.
  const ProcessSettings before = m_settings;
  change(m_settings);
  if (!(m_settings == before)) MarkModified();
}

void Workspace::SetOptions(ProjectOptions options) {
  // Equal options return early, so neither the flag nor the listener fires.
  if (options == m_options) return;
  m_options = std::move(options);
  MarkModified();
}

void Workspace::SetNodeText(TreeNode* node, std::string text) {
  // A null node or unchanged text is a no-op. The missing check below goes through ResolvedPath,
  // so a relative path is tested against the project folder.
  if (!node || node->Text() == text) return;
  // A file's new path is looked at once: put right it is no longer missing,
  // pointed at nothing it is.
  if (IsFileKind(node->Kind())) node->SetMissing(!FileExists(ResolvedPath(text)));
  m_tree.SetText(node, std::move(text));
  MarkModified();
}

std::string Workspace::ResolvedPath(std::string_view stored) const { return ResolvePath(m_projectDir, stored); }

std::string Workspace::StoredPath(const std::string& path) const { return PathInside(m_projectDir, path); }

std::string Workspace::SettingsFilePath(std::string_view stored) const {
  return ResolvePath(ExtractFilePath(SettingsFile), stored);
}

std::string Workspace::ToolProgram(const std::string& setting) const {
  return ResolveProgram(ExtractFilePath(SettingsFile), setting);
}

int Workspace::MakePathsRelative() {
  int changed = 0;
  // StoredPath gives back the same text for an absolute path outside the project folder, so that
  // node is skipped and not counted. All rewrites share one MarkModified.
  for (TreeNode* node : m_tree.NodesOfKind(IsFileKind)) {
    if (!IsAbsolutePath(node->Text())) continue;
    std::string stored = StoredPath(node->Text());
    if (stored == node->Text()) continue;
    m_tree.SetText(node, std::move(stored));
    ++changed;
  }
  if (changed > 0) MarkModified();
  return changed;
}

void Workspace::EraseObjectName(std::size_t position) {
  // An out-of-range position is ignored and marks nothing.
  if (position >= m_objectNames.size()) return;
  m_objectNames.erase(m_objectNames.begin() + static_cast<std::ptrdiff_t>(position));
  MarkModified();
}

std::string Workspace::CreateProject(const std::string& chosenPath, bool createFolder) {
  // The chosen path's last part names the project. For "/work/demo", the name is "demo" and the
  // folder is "/work/" without createFolder or "/work/demo/" with it.
  const std::string name = ExtractFileName(chosenPath);
  m_projectDir = ExtractFilePath(chosenPath);
  // An empty project file marks a project not yet on disk.
  m_projectFile.clear();
  std::string folderProblem;
  if (createFolder) {
    // An existing folder is the usual case of reopening a name: not an error.
    if (!CreateDir(chosenPath)) {
      // errno is saved at once because IsDirectory may overwrite it before the message is built.
      const int error = errno;
      if (!IsDirectory(chosenPath))
        folderProblem = FormatMessage("Cannot create the folder \"%s\": %s", {chosenPath, std::strerror(error)});
    }
    m_projectDir = IncludeTrailingDelimiter(chosenPath);
  }

  ClearProject();
  TreeNode* root = m_tree.AddChild(nullptr, name);
  root->SetKind(nkRoot);
  // The loop goes through the category kinds from nkCSources to nkImports in enum order, so the
  // categories appear in that order under the root.
  for (NodeKind kind = nkCSources; kind <= nkImports; ++kind) {
    TreeNode* category = m_tree.AddChild(root, CategoryTitle(kind));
    category->SetKind(kind);
    m_tree.AddPlaceholderIfEmpty(category);
  }
  ResetProcessSettings(m_settings, name);
  // Nothing of the new project is on disk yet.
  MarkModified();
  return folderProblem;
}

void Workspace::ClearProject() {
  m_tree.Clear();
  m_keptEntries.clear();
  m_openWarnings.clear();
  m_exportList.clear();
  m_importList.clear();
  m_objectNames.clear();
  // The entry selector goes back to -1 because the object names it picks from were just cleared.
  m_settings.entrySelector = -1;
  m_options = {};
  m_madeFrom.clear();
}

void Workspace::AddFileNode(TreeNode* category, NodeKind categoryKind, const std::string& stored,
                            const std::string& config) {
  // An empty name gives -1, and so does a name the list lacks. With list {"A","B"} and config "C",
  // a source gets tag -1 and keeps "C" as its unlisted name. A binary object gets configuration 0
  // and also keeps "C".
  const int index = config.empty() ? -1 : FindConfig(config).value_or(-1);
  TreeNode* node = nullptr;
  if (categoryKind == nkBinaries) {
    // AddBinaryObject marks the project modified itself, so only the other branch calls
    // MarkModified here.
    node = AddBinaryObject(category, stored, index < 0 ? 0 : index);
  } else {
    node = m_tree.AddChild(category, stored);
    node->SetKind(ItemKindOf(categoryKind));
    // An ASSM source has no configuration of its own.
    if (categoryKind != nkAssmSources) node->SetTag(index);
    MarkModified();
  }
  if (!config.empty() && index < 0 && categoryKind != nkAssmSources) node->SetUnlistedConfig(config);
}

std::vector<std::string> Workspace::AddFiles(NodeKind categoryKind, const std::vector<std::string>& paths) {
  std::vector<std::string> refused;
  const int index = m_tree.FindCategory(categoryKind);
  // A position of 0 or below counts as no such category, and nothing is added.
  if (index <= 0) return refused;
  TreeNode* category = m_tree.NodeAt(index);
  for (const auto& path : paths) {
    if (!IsStorablePath(path)) {
      refused.push_back(path);
      continue;
    }
    // Unlike AddNewFiles, this does no duplicate check: adding the same file twice gives two
    // nodes.
    AddFileNode(category, categoryKind, StoredPath(path), m_options.defaultConfig);
  }
  m_tree.RemoveEmptyEntry(categoryKind);
  return refused;
}

namespace {

// The files a category lists, by the file each names, so "a.c" and "./a.c" are one file.
std::unordered_set<std::string> ListedFiles(const Workspace& ws, const TreeNode* category, NodeKind itemKind,
                                            std::size_t more) {
  std::unordered_set<std::string> listed;
  // Room is reserved for the given paths too, because callers insert each of them into this set.
  listed.reserve(static_cast<std::size_t>(category->ChildCount()) + more);
  for (int row = 0; row < category->ChildCount(); ++row) {
    const TreeNode* child = category->Child(row);
    if (child->Kind() == itemKind) listed.insert(ws.ResolvedPath(child->Text()));
  }
  return listed;
}

}  // namespace

std::vector<std::string> Workspace::NotListed(NodeKind categoryKind, const std::vector<std::string>& paths) const {
  const int index = m_tree.FindCategory(categoryKind);
  if (index <= 0) return {};
  std::unordered_set<std::string> listed = ListedFiles(*this, m_tree.NodeAt(index), ItemKindOf(categoryKind), paths.size());
  std::vector<std::string> fresh;
  for (const auto& path : paths)
    if (listed.insert(ResolvedPath(StoredPath(path))).second) fresh.push_back(path);
  return fresh;
}

Workspace::AddOutcome Workspace::AddNewFiles(NodeKind categoryKind, const std::vector<std::string>& paths,
                                             const std::string& config) {
  AddOutcome outcome;
  const int index = m_tree.FindCategory(categoryKind);
  if (index <= 0) return outcome;
  TreeNode* category = m_tree.NodeAt(index);
  std::unordered_set<std::string> listed = ListedFiles(*this, category, ItemKindOf(categoryKind), paths.size());
  // A reference either to config or to the project's default, which needs no copy.
  const std::string& name = config.empty() ? m_options.defaultConfig : config;
  for (const auto& path : paths) {
    if (!IsStorablePath(path)) {
      outcome.refused.push_back(path);
      continue;
    }
    std::string stored = StoredPath(path);
    // Duplicates are reported in their stored form, not as given.
    if (!listed.insert(ResolvedPath(stored)).second) {
      outcome.alreadyThere.push_back(std::move(stored));
      continue;
    }
    AddFileNode(category, categoryKind, stored, name);
    ++outcome.added;
  }
  m_tree.RemoveEmptyEntry(categoryKind);
  return outcome;
}

std::size_t Workspace::SetExcluded(const std::vector<TreeNode*>& nodes, bool excluded) {
  std::size_t changed = 0;
  for (TreeNode* node : nodes) {
    // Null nodes, kinds that cannot be excluded and nodes already in the wanted state are skipped
    // and not counted.
    if (!node || !IsExcludableKind(node->Kind()) || node->Excluded() == excluded) continue;
    node->SetExcluded(excluded);
    m_tree.Refresh(node);
    ++changed;
  }
  if (changed > 0) MarkModified();
  return changed;
}

std::vector<std::string> Workspace::AddSources(NodeKind categoryKind, const std::vector<std::string>& paths) {
  return AddFiles(categoryKind, paths);
}

std::vector<std::string> Workspace::AddBinaries(const std::vector<std::string>& paths) {
  return AddFiles(nkBinaries, paths);
}

TreeNode* Workspace::AddBinaryObject(TreeNode* category, const std::string& path, int configIndex,
                                     std::optional<std::uint64_t> size) {
  TreeNode* node = m_tree.AddChild(category, path);
  node->SetKind(nkBinary);
  // A binary node's tag is its slot, not a configuration index; the descriptor holds the
  // configuration.
  const int slot = m_slots.GetFreeBufferIndex();
  ObjectDescriptor& descriptor = m_slots.Take(slot);
  node->SetTag(slot);

  // The name is appended in order of addition, so "lib/util.o" adds "util" at the end of the
  // selectors' list.
  const std::string name = ObjectNameOf(path);
  m_objectNames.push_back(name);
  descriptor.SetName(name);
  // The size is read from the resolved file only when the caller gives none. If no size comes
  // back, the descriptor's length is not set.
  if (!size) size = FileSize(ResolvedPath(path));
  if (size) descriptor.SetLength(ObjectLengthUnits(*size));
  descriptor.SetConfigIndex(configIndex);
  MarkModified();
  return node;
}

void Workspace::ReplaceConfigList(std::vector<std::string> names) {
  if (names == m_codeConfigList) return;
  const std::vector<std::string> old = std::move(m_codeConfigList);
  m_codeConfigList = std::move(names);
  // Gives the name a node was configured with under the old list: its unlisted name first,
  // otherwise the old list's item at its index.
  const auto nameOf = [&old](const TreeNode& node, int index) {
    if (!node.UnlistedConfig().empty()) return node.UnlistedConfig();
    return index >= 0 && static_cast<std::size_t>(index) < old.size() ? old[static_cast<std::size_t>(index)]
                                                                       : std::string();
  };
  m_tree.ForEachNode([&](TreeNode* node) {
    const NodeKind kind = node->Kind();
    if (kind != nkCSource && kind != nkLlvmFile && kind != nkBinary) return;
    ObjectDescriptor* descriptor = kind == nkBinary ? m_slots.At(node->Tag()) : nullptr;
    // A binary node whose slot holds no descriptor is left alone.
    if (kind == nkBinary && !descriptor) return;
    const std::string name = nameOf(*node, descriptor ? descriptor->ConfigIndex() : node->Tag());
    if (name.empty()) return;
    // For old {"A","B"} and new {"B"}: the node with index 1 finds "B" at 0 and takes index 0. The
    // node with index 0 misses "A", takes -1 and keeps "A" as unlisted, so a later list holding
    // "A" gives it back.
    const std::optional<int> found = FindConfig(name);
    // As a project file read with this list would give: -1 for a source, 0 for an object.
    const int index = found ? *found : (descriptor ? 0 : -1);
    if (descriptor) descriptor->SetConfigIndex(index);
    else node->SetTag(index);
    node->SetUnlistedConfig(found ? std::string() : name);
  });
  // Any project with nodes is marked modified once the list differs, even when no node's index
  // moved.
  if (m_tree.Count() > 0) MarkModified();
}

std::optional<int> Workspace::FindConfig(std::string_view name) const {
  // The search runs from the end, so the last equal name wins: in {"A","B","A"}, "A" gives 2.
  for (std::size_t i = m_codeConfigList.size(); i-- > 0;) {
    if (m_codeConfigList[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

TreeNode* Workspace::SelectedOfKind(NodeKind a, NodeKind b) const {
  TreeNode* node = m_tree.Selected();
  return node && (node->Kind() == a || node->Kind() == b) ? node : nullptr;
}

std::string Workspace::ConfigNameOf(const TreeNode& node) const {
  if (node.Kind() != nkCSource && node.Kind() != nkLlvmFile && node.Kind() != nkBinary) return {};
  if (!node.UnlistedConfig().empty()) return node.UnlistedConfig();
  int index = node.Tag();
  if (node.Kind() == nkBinary) {
    const ObjectDescriptor* descriptor = m_slots.At(node.Tag());
    if (!descriptor) return {};
    index = descriptor->ConfigIndex();
  }
  // An index outside the list, such as -1 or a stale one, gives an empty name.
  return IsListedConfig(index) ? m_codeConfigList[static_cast<std::size_t>(index)] : std::string();
}

bool Workspace::IsListedConfig(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_codeConfigList.size();
}

void Workspace::SetNodeConfig(TreeNode& node, int index) {
  ObjectDescriptor* descriptor = node.Kind() == nkBinary ? m_slots.At(node.Tag()) : nullptr;
  const int before = descriptor ? descriptor->ConfigIndex() : node.Tag();
  // A kept unlisted name counts as a change even at the same index, because clearing it changes
  // the name ConfigNameOf gives.
  const bool changed = before != index || !node.UnlistedConfig().empty();
  if (descriptor) descriptor->SetConfigIndex(index);
  else node.SetTag(index);
  // The unlisted name is cleared in every case, before the early return.
  node.SetUnlistedConfig({});
  if (!changed) return;
  // The tree shows the configuration beside the node.
  m_tree.Refresh(&node);
  MarkModified();
}

}  // namespace vornel
