#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/object_slots.h"
#include "project/process_settings.h"
#include "project/project_options.h"
#include "project/project_tree.h"
#include "project/tool_settings.h"

namespace vornel {

// The whole state of one session: the project tree, the descriptor slots, the
// entry and name lists, the process settings, the project folder and the code
// configurations. The window and the command-line tool both drive it.
class Workspace {
 public:
  Workspace() = default;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  ProjectTree& Tree() { return m_tree; }
  const ProjectTree& Tree() const { return m_tree; }
  ObjectSlots& Slots() { return m_slots; }
  const ObjectSlots& Slots() const { return m_slots; }
  ProcessSettings& Settings() { return m_settings; }
  const ProcessSettings& Settings() const { return m_settings; }
  // The project's own compiler options ("Build options" of the project file).
  const ProjectOptions& Options() const { return m_options; }
  // The user's edit of them; only a real change counts as one.
  void SetOptions(ProjectOptions options);
  // Puts kept options back, as undo does; signals no change.
  void RestoreOptions(ProjectOptions options) { m_options = std::move(options); }

  // The project folder, ending with the separator; empty before the first project.
  const std::string& ProjectDir() const { return m_projectDir; }
  void SetProjectDir(std::string dir) { m_projectDir = std::move(dir); }
  // The project file that was opened or last saved, as a whole path; empty
  // for a project not yet on disk. Its lock and build state are named after it.
  const std::string& ProjectFile() const { return m_projectFile; }
  void SetProjectFile(std::string path) { m_projectFile = std::move(path); }

  // The file a node's stored path names: a relative path is taken from the
  // project folder, whatever the working folder is.
  std::string ResolvedPath(std::string_view stored) const;
  // How a file added to the project is stored: relative with "/" when it lies
  // inside the project folder, as given otherwise.
  std::string StoredPath(const std::string& path) const;

  // The manager settings file read, as a whole path; relative paths of the
  // settings are taken from its folder. Empty: none was read.
  std::string SettingsFile;
  // A path of the settings (an instruction-set file) as the file it names.
  std::string SettingsFilePath(std::string_view stored) const;
  // The compiler, assembler and launcher as started: a relative path with a
  // folder in it is taken from the settings folder; a bare name from PATH.
  std::string ToolProgram(const std::string& setting) const;

  // Names of the project's binary objects in order of addition: the items of
  // both the entry point selector and the export object selector.
  const std::vector<std::string>& ObjectNames() const { return m_objectNames; }
  std::vector<std::string>& ExportList() { return m_exportList; }
  const std::vector<std::string>& ExportList() const { return m_exportList; }
  std::vector<std::string>& ImportList() { return m_importList; }
  const std::vector<std::string>& ImportList() const { return m_importList; }
  std::vector<std::string>& CodeConfigList() { return m_codeConfigList; }
  const std::vector<std::string>& CodeConfigList() const { return m_codeConfigList; }
  std::vector<std::string>& ISetList() { return m_isetList; }
  const std::vector<std::string>& ISetList() const { return m_isetList; }
  std::vector<std::string>& RecentList() { return m_recentList; }
  const std::vector<std::string>& RecentList() const { return m_recentList; }
  // Tool runs waiting for their output: "path|kind|tag".
  // The files tools were started to make, by resolved path: the source each is
  // made from, as its node names it. A result that joins is marked with it.
  std::unordered_map<std::string, std::string>& MadeFrom() { return m_madeFrom; }
  const std::unordered_map<std::string, std::string>& MadeFrom() const { return m_madeFrom; }
  std::vector<std::string>& PendingList() { return m_pendingList; }
  const std::vector<std::string>& PendingList() const { return m_pendingList; }

  // A project file's entry that opening could not take as a node (a file
  // entry without a path), kept as it was read so that saving writes it back.
  struct KeptEntry {
    std::string section;
    std::string value;
  };
  std::vector<KeptEntry>& KeptEntries() { return m_keptEntries; }
  const std::vector<KeptEntry>& KeptEntries() const { return m_keptEntries; }
  // What the last opening could not read as it stands, one line each
  // ("[C-sources] File0=hello.c: no configuration; taken with none").
  std::vector<std::string>& OpenWarnings() { return m_openWarnings; }
  const std::vector<std::string>& OpenWarnings() const { return m_openWarnings; }

  // The tools and how builds run them, as the settings file holds them.
  ToolSettings Tools;
  // The window's docks, splitter and output tab as the window wrote them
  // (its own encoding, printable); empty: the designed layout.
  std::string WindowLayout;
  // The project tree's view: sources under their folders, rows by name (the project keeps its order).
  bool TreeGroupByFolder = false;
  bool TreeSortByName = false;

  // Unsaved changes: every change operation sets the flag; saving and opening
  // a project clear it.
  bool Modified() const { return m_modified; }
  void MarkModified();
  void ClearModified();
  // Told after every change operation and after saving or opening, so a view
  // can show the state (the window's title).
  void SetChangeListener(std::function<void()> listener) { m_changeListener = std::move(listener); }

  // Applies a user's change to the process settings; only a real change
  // counts as one.
  void EditSettings(const std::function<void(ProcessSettings&)>& change);
  // The user's in-place edit of a node's text (for a file node, its path).
  void SetNodeText(TreeNode* node, std::string text);
  // "Make paths relative": every file node whose stored path is absolute and
  // lies inside the project folder gets its relative form, in one change.
  // Returns how many paths changed.
  int MakePathsRelative();

  // "Create new project" after the file name F was chosen and the folder
  // question answered. Returns why the folder asked for could not be made
  // (the project is created all the same, to be saved elsewhere), or "".
  std::string CreateProject(const std::string& chosenPath, bool createFolder);

  // Empties the tree, the entry lists and the object name lists, as a project
  // is replaced; descriptor slots and pending runs stay.
  void ClearProject();

  // Adds files under the category of the given kind, each with the project's
  // default configuration (a binary object with configuration 0 when there is
  // none, as the menu command does). Returns the paths refused because the
  // project file could not hold them; nothing is added when the category is
  // missing.
  std::vector<std::string> AddFiles(NodeKind categoryKind, const std::vector<std::string>& paths);

  // What AddNewFiles did.
  struct AddOutcome {
    std::size_t added = 0;
    std::vector<std::string> alreadyThere;  // in the category before, or given twice
    std::vector<std::string> refused;       // the project file could not hold them
  };
  // Adds the files the category does not list yet, in the order given, with
  // the configuration named (the project's default when config is empty); a
  // name the configuration list lacks is kept with the node and saved as given.
  AddOutcome AddNewFiles(NodeKind categoryKind, const std::vector<std::string>& paths, const std::string& config = {});
  // The paths among paths that AddNewFiles would add: not listed in the
  // category yet and not given before.
  std::vector<std::string> NotListed(NodeKind categoryKind, const std::vector<std::string>& paths) const;

  // Keeps the sources and LLVM files among nodes out of the build, or puts
  // them back in; other nodes are left as they are. Returns how many changed.
  std::size_t SetExcluded(const std::vector<TreeNode*>& nodes, bool excluded);
  // AddFiles for source files (C or ASSM sources) and for binary objects.
  std::vector<std::string> AddSources(NodeKind categoryKind, const std::vector<std::string>& paths);
  std::vector<std::string> AddBinaries(const std::vector<std::string>& paths);
  // The one way a file becomes a binary object: node, slot, descriptor, names.
  // size: the file's size when the caller knows it already; read otherwise.
  TreeNode* AddBinaryObject(TreeNode* category, const std::string& path, int configIndex,
                            std::optional<std::uint64_t> size = std::nullopt);
  // The object name lists lose the item at position (a removed object).
  void EraseObjectName(std::size_t position);
  // The object name lists as an undone or redone change left them.
  void RestoreObjectNames(std::vector<std::string> names) { m_objectNames = std::move(names); }
  // Position of the last equal name in the configuration list; none when no
  // item has the name. The one look-up; what none means is its callers' to say.
  std::optional<int> FindConfig(std::string_view name) const;
  // A binary object's configuration by name: the first one when none is named so.
  int ConfigIndexByName(std::string_view name) const { return FindConfig(name).value_or(0); }
  // The configuration names become names (the instruction sets changed):
  // each configured node keeps the name it had and takes its position in the
  // new list, or keeps it as a name the list lacks. Marks the project
  // modified when the list changed and a project is open.
  void ReplaceConfigList(std::vector<std::string> names);

  // Gives node the configuration index: a binary object's descriptor, another
  // node's tag. A configuration name kept from opening that is not in the list
  // gives way to it; a real change marks the project modified.
  void SetNodeConfig(TreeNode& node, int index);
  // The selected node when it has kind a or b; null otherwise.
  TreeNode* SelectedOfKind(NodeKind a, NodeKind b) const;
  // The configuration name a C source, LLVM file or binary object is built
  // for, as the project file stores it: a name kept from opening first, else
  // the list's item; empty for none and for other nodes.
  std::string ConfigNameOf(const TreeNode& node) const;
  // Whether index names an item of the configuration list.
  bool IsListedConfig(int index) const;

  // A path the project file can store: no "|" and no line break.
  static bool IsStorablePath(const std::string& path);
  // The message shown for a path that is refused.
  static std::string RefusedPathMessage(const std::string& path);

 private:
  // Appends one file node with the configuration named (none: empty).
  void AddFileNode(TreeNode* category, NodeKind categoryKind, const std::string& stored, const std::string& config);

  ProjectTree m_tree;
  ObjectSlots m_slots;
  ProcessSettings m_settings;
  ProjectOptions m_options;
  std::unordered_map<std::string, std::string> m_madeFrom;
  std::string m_projectDir;
  std::string m_projectFile;
  std::vector<std::string> m_objectNames;
  std::vector<std::string> m_exportList;
  std::vector<std::string> m_importList;
  std::vector<std::string> m_codeConfigList;
  std::vector<std::string> m_isetList;
  std::vector<std::string> m_recentList;
  std::vector<std::string> m_pendingList;
  std::vector<KeptEntry> m_keptEntries;
  std::vector<std::string> m_openWarnings;
  bool m_modified = false;
  std::function<void()> m_changeListener;
};

// The object name of a binary object's path: its file name without extension.
std::string ObjectNameOf(const std::string& path);

// The title of each category, in tree order.
const char* CategoryTitle(NodeKind categoryKind);

}  // namespace vornel
