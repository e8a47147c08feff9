#pragma once

#include <QKeySequence>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/workspace.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QPoint;
class QDockWidget;
class QTabWidget;
class QSocketNotifier;
class QLabel;
class QLineEdit;
class QTimer;
class QProgressBar;
class QToolButton;
class QMenu;
class QSplitter;
class QTreeView;
class QUndoStack;

namespace vornel {

class BinaryPanel;
class FolderWatch;
class StatCache;
class BuildOptionsDialog;
class BuildOutputPane;
class StopSignals;
class RunCommands;
class ImageView;
struct ProcessFileResult;
class ToolLauncher;
class Dialogs;
class ExportPanel;
class ImportPanel;
class ISetDialog;
class SettingsDialog;
class ProjectTreeModel;
class SettingsPanel;
class SourcePanel;
class FilesMenu;
class ProjectMenu;
class RunMenu;
class TreeContextMenu;
struct ProjectState;

// The main window: the project tree, a splitter and the detail panel of the
// selected node. Command handlers ask through Dialogs, call one workspace
// operation and refresh what changed.
class MainForm : public QMainWindow {
  Q_OBJECT

 public:
  // settingsPath: the manager settings file read at start-up and written at
  // close; empty for a window that keeps no settings.
  explicit MainForm(Dialogs& dialogs, std::string settingsPath = {}, QWidget* parent = nullptr);
  ~MainForm() override;

  Workspace& GetWorkspace() { return m_ws; }
  // Shows the tree as the workspace's view options say (grouped by folder, sorted by name).
  void ArrangeTree();
  QTreeView* Tree() const { return m_tree; }

  const std::string& SettingsPath() const { return m_settingsPath; }

  // Menu commands.
  void CreateprojectClick();
  void OpenprojectClick();
  void SaveprojectClick();
  // An item of "Last projects": opens exactly its path.
  void OpenRecentProject(const std::string& path);
  void SettingsItemClick();
  // The enabled state of the "Run" menu's items.
  void RunItemClick();
  // One tick of the timer: takes in the finished tool runs, for a bounded time. An error
  // box it has to show opens from an event of its own, so the timer goes on
  // ticking while the box is open.
  void TmrTimer();
  // The "Run" menu's commands and the tool runs.
  RunCommands& Runs() const { return *m_runCommands; }
  // Tests start tools through a fake.
  void SetLauncher(ToolLauncher& launcher);
  BuildOutputPane* OutputPane() const { return m_outputPane; }
  // "Process image" (Run menu): the image tab of the build output dock.
  void ProcessImageClick();
  ImageView* GetImageView() const { return m_imageView; }
  void AddCsourceClick();
  void AddASMsource1Click();
  void AddExportClick();
  void AddImportClick();
  void AddbinarytoprojectItemClick();
  // "Add folder...": the files below a folder, of the selected category's kind
  // when a file category is selected, else of every kind.
  void AddFolderClick();
  // "Exclude from build", "Include in build" on the selected source.
  void ExcludeFromBuildClick();
  void IncludeInBuildClick();
  // The nodes selected in the tree, in tree order, when several are; else the
  // selected node alone (none: empty).
  std::vector<TreeNode*> SelectedNodes() const;
  void CreateProcFileClick();
  void ExitItemClick();
  void CorescollectionClick();
  // "Remove from project": the selected file or entry, after a confirmation.
  void RemoveItemClick();
  // "Rename": edits the selected node's text in place.
  void RenameItemClick();
  // "Build options": the project's own compiler options.
  void BuildOptionsClick();
  // "Make paths relative": the project's files inside its folder are stored
  // relative to it, so the folder can move.
  void MakePathsRelativeClick();
  void GettingStartedClick();
  void AboutClick();
  // A project named on the command line opens as a recent item does.
  void OpenFromCommandLine(const std::string& path);
  // From now on SIGINT, SIGTERM and SIGHUP end every run of the window (with
  // what each started) and then ask for the program's end (EndRequested),
  // as vornel make does: the runs each have a process group of their own and
  // would outlive the window otherwise.
  void EndRunsOnStopSignals();
  // Shows the build output pane at one of its tabs (0 Output, 1 Issues) and gives it the focus.
  void ShowOutputTab(int tab);
  // Shows the build output pane (as a run's start does), at a third of the
  // window's height in the designed layout, a floating one in front.
  void ShowOutputPane();

 signals:
  // The program is to exit with this status (128 + the stop signal).
  void EndRequested(int status);

 public:
  // Adds dropped files by their extension, as the Add commands add them.
  void AddDroppedFiles(const std::vector<std::string>& paths);

  // Rebuilds the configuration list from the instruction-set files.
  void ScanConfigurations();
  // Refills both configuration selectors from the configuration list.
  void RefreshConfigurations();

  // Offers to save the project before it is replaced; false when the user
  // cancelled, which ends the command that asked. A failed save ends it too.
  [[nodiscard]] bool PromptSaveProject();
  // The "Files" menu: enabled states and the recent projects.
  void Files1Click();
  // The enabled state of the "Project" menu's items.
  void ProjectItemClick();
  // The panel rule: shows and fills the panel of the selected node.
  void PTreeClick();
  // The context menu of a node: the commands that act on it.
  QMenu* NodeMenu(const TreeNode* node);

  // Shift+F10 and the menu key: the context menu of the current node.
  void ShowCurrentNodeMenu();
  void CopyPathClick();
  void OpenFolderClick();
  // "Open in editor": a source or LLVM file, with the editor command or the desktop's opener.
  void OpenInEditorClick();
  // Runs a command of a menu as one step of the history named name (empty:
  // a change that names itself); an error it raises is shown in the standard
  // error box.
  void RunNamedCommand(const QString& name, const std::function<void()>& command);

  // Undo and redo of the project's changes.
  QUndoStack* History() const { return m_history; }
  // Puts the project back to a state of the history and shows it.
  void RestoreProject(const ProjectState& state);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Start-up: the settings file, the window placement, the configurations.
  void FormCreate();
  // Shutdown: writes the settings file; false keeps the window open.
  bool FormClose();
  void BuildMenus();
  QAction* AddCommand(QMenu* menu, const char* name, const char* caption, void (MainForm::*handler)(),
                     const QKeySequence& shortcut = {});
  void BuildOutputDock();
  // Puts the image view into the dock's tabs; returns the dock's widget.
  QWidget* BuildOutputTabs();
  // After a write of the process file: the line of what changed in the output
  // pane, and the image view read again.
  void ShowProcessWritten(const ProcessFileResult& result);
  // A click on an object in the image view selects its node.
  void SelectObjectNode(int objectIndex);
  void BuildPanels(QWidget* area);
  // Runs a command; an error it raises is shown in the standard error box.
  void RunCommand(const std::function<void()>& command);
  void ShowError(const std::string& message);
  void ReportRefused(const std::vector<std::string>& refused);
  // The open dialog filtered for a category's files; a chosen file of another
  // kind is named and taken only when the user confirms.
  std::optional<std::vector<std::string>> ChooseFiles(NodeKind categoryKind);
  // The manager settings file as the window would write it at close; throws.
  void WriteSettingsFile();
  // After OK in Settings or Cores collection: the file is written at once, a
  // failure shown.
  void SaveSettingsAfterOk();
  // Delete on several nodes: one question, one step.
  void RemoveItems(const std::vector<TreeNode*>& nodes);
  void AddSources(NodeKind categoryKind);
  void OpenProjectFile(const std::string& path);
  void ShowPendingCount();
  // Find in the tree: Ctrl+F opens the filter field; the tree keeps the nodes
  // whose file or entry name holds its text, and the categories.
  void FindInTreeClick();
  void ApplyFilter();
  // "N errors, M warnings" of the Issues list, in the status bar.
  void ShowIssueCounts();
  void StepIssue(int step);
  // The status bar's progress bar and Stop button while a build runs.
  void ShowBuildProgress(int ended, int total);
  // After a command: the lists and fields that mirror the workspace.
  void RefreshViews();
  void OnCurrentChanged();
  // "NAME* - Vornel Manager" while there are unsaved changes.
  void UpdateTitle();
  // The enabled state of the commands on the selected node.
  void UpdateNodeActions();
  void ShowTreeMenu(const QPoint& position);
  bool IsEditable(const TreeNode* node) const;
  void ExpandProject();
  // Selects and shows the newest item of a category that had `before` items.
  void SelectAdded(NodeKind categoryKind, int before);
  int ItemCount(NodeKind categoryKind) const;
  // The tree follows the disk: the watched folders follow the tree, and a
  // change reported in them marks the nodes again (after a short calm, so a
  // build's burst of changes is read once).
  void WatchFiles();
  void WatchFilesSoon();
  void RecheckDisk();
  // What the window knows of its files, brought up to date with what the
  // folder watch reported: only files that changed, or whose folder is not
  // watched, are looked at again.
  StatCache& DiskLooks();
  // Reads what the folder watch reported and forgets the files that changed.
  void TakeDiskChanges();
  // The history: a change noticed (the workspace tells every one) becomes one
  // step once its command or field edit has ended.
  void SetUpHistory();
  // Opening or creating a project starts a new history; saved: the state
  // now is the one on disk.
  void ResetHistory(bool saved);
  void NoteChange();
  void FinishChange();
  void NoteSelection();
  QString FieldChangeName(const QWidget* field) const;
  // The docks' places and sizes, the splitter and the output pane's tab, as
  // one printable text for the settings file, and back.
  std::string SavedLayout() const;
  void RestoreLayout();
  // Keeps the window on the screen its bounds fall on.
  void ClampToScreen();
  // The frame's margins as the window system tells them; until it has (or
  // on one that never does), a title bar's height above the client area.
  QMargins FrameMargins() const;

  Dialogs& m_dialogs;
  std::string m_settingsPath;
  Workspace m_ws;
  ProjectTreeModel* m_model = nullptr;
  QSplitter* m_splitter = nullptr;
  QTreeView* m_tree = nullptr;
  QLineEdit* m_filter = nullptr;
  SettingsPanel* m_settingsPanel = nullptr;
  BinaryPanel* m_binaryPanel = nullptr;
  SourcePanel* m_sourcePanel = nullptr;
  ImportPanel* m_importPanel = nullptr;
  ExportPanel* m_exportPanel = nullptr;
  ISetDialog* m_isetDialog = nullptr;
  SettingsDialog* m_settingsDialog = nullptr;
  BuildOptionsDialog* m_buildOptionsDialog = nullptr;
  QProgressBar* m_buildProgress = nullptr;
  QToolButton* m_stopBuildButton = nullptr;
  QDockWidget* m_outputDock = nullptr;
  BuildOutputPane* m_outputPane = nullptr;
  QTabWidget* m_outputTabs = nullptr;
  ImageView* m_imageView = nullptr;
  RunCommands* m_runCommands = nullptr;
  QLabel* m_pendingLabel = nullptr;
  QLabel* m_issueLabel = nullptr;
  QTimer* m_timer = nullptr;
  bool m_inTick = false;
  // While a build runs its results join without a step each (a step copies
  // the whole project): they become one step when the build ends or another
  // change comes between.
  bool m_holdResults = false;
  std::vector<QWidget*> m_panels;
  // The menus; each asks the rules table which of its commands apply.
  FilesMenu* m_filesMenu = nullptr;
  ProjectMenu* m_projectMenu = nullptr;
  RunMenu* m_runMenu = nullptr;
  TreeContextMenu* m_treeMenu = nullptr;
  bool m_syncingSelection = false;
  bool m_clampedShown = false;
  std::unique_ptr<StopSignals> m_stopSignals;
  // Set once the window was clamped with the frame the window system told.
  bool m_clampedWithFrame = false;
  QElapsedTimer m_shownAt;
  std::unique_ptr<FolderWatch> m_folderWatch;
  QSocketNotifier* m_watchNotifier = nullptr;
  // Valid while m_folderWatch reports every change in the folders it holds (see DiskLooks).
  std::unique_ptr<StatCache> m_diskLooks;
  QUndoStack* m_history = nullptr;
  std::unique_ptr<ProjectState> m_stable;
  bool m_changePending = false;
  bool m_restoring = false;
  // The name of the change the running command makes; empty for a field's edit.
  QString m_commandName;
  QString m_pendingName;
  const QWidget* m_pendingField = nullptr;
  QTimer* m_diskCalm = nullptr;
  bool m_watchSoon = false;
};

}  // namespace vornel
