#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "platform/process_launcher.h"
#include "project/workspace.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_runs.h"

class QAction;
class QLabel;
class QTimer;
class QMenu;
class QSplitter;
class QTreeView;

namespace vornel {

class BinaryPanel;
class Dialogs;
class ExportPanel;
class ImportPanel;
class ISetDialog;
class SettingsDialog;
class ProjectTreeModel;
class SettingsPanel;
class SourcePanel;

// The main window: the project tree, a splitter and the detail panel of the
// selected node. Command handlers ask through Dialogs, call one workspace
// operation and refresh what changed.
class MainForm : public QMainWindow, private ToolRunObserver {
  Q_OBJECT

 public:
  // settingsPath: the manager settings file read at start-up and written at
  // close; empty for a window that keeps no settings.
  explicit MainForm(Dialogs& dialogs, std::string settingsPath = {}, QWidget* parent = nullptr);
  ~MainForm() override;

  Workspace& GetWorkspace() { return m_ws; }
  QTreeView* Tree() const { return m_tree; }

  const std::string& SettingsPath() const { return m_settingsPath; }

  // Menu commands.
  void CreateprojectClick();
  void OpenprojectClick();
  void SaveprojectClick();
  // An item of "Last projects": opens exactly its path.
  void OpenRecentProject(const std::string& path);
  void SettingsItemClick();
  void CLangcompileselectedClick();
  void CLangcompileallClick();
  void AssemblercompileselectedClick();
  // The enabled state of the "Run" menu's items.
  void RunItemClick();
  // One tick of the timer: takes in at most one finished tool run.
  void TmrTimer();
  // Reads the runs' output and notes their ends (the runs timer's handler).
  void PollRuns();
  // Tests start tools through a fake.
  void SetLauncher(ToolLauncher& launcher) { m_runs.SetLauncher(launcher); }
  ToolRuns& Runs() { return m_runs; }
  void AddCsourceClick();
  void AddASMsource1Click();
  void AddExportClick();
  void AddImportClick();
  void AddbinarytoprojectItemClick();
  void CreateProcFileClick();
  void ExitItemClick();
  void CorescollectionClick();

  // Rebuilds the configuration list from the instruction-set files.
  void ScanConfigurations();
  // Refills both configuration selectors from the configuration list.
  void RefreshConfigurations();

  // Offers to save the project before it is replaced; a failed save ends
  // the command that asked.
  void PromptSaveProject();
  // The "Files" menu: enabled states and the recent projects.
  void Files1Click();
  // The enabled state of the "Project" menu's items.
  void ProjectItemClick();
  // The panel rule: shows and fills the panel of the selected node.
  void PTreeClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Start-up: the settings file, the window placement, the configurations.
  void FormCreate();
  // Shutdown: writes the settings file; false keeps the window open.
  bool FormClose();
  void BuildMenus();
  QAction* AddCommand(QMenu* menu, const char* name, const char* caption, void (MainForm::*handler)());
  void BuildPanels(QWidget* area);
  // Runs a command; an error it raises is shown in the standard error box.
  void RunCommand(const std::function<void()>& command);
  void ShowError(const std::string& message);
  void ReportRefused(const std::vector<std::string>& refused);
  std::optional<std::vector<std::string>> ChooseFiles();
  void AddSources(NodeKind categoryKind);
  void OpenProjectFile(const std::string& path);
  void ShowRunsStarted();
  void RunStarted(const ToolRun& run) override;
  void RunOutput(const ToolRun& run, std::string_view text) override;
  void RunFinished(const ToolRun& run) override;
  void ShowPendingCount();
  // After a command: the lists and fields that mirror the workspace.
  void RefreshViews();
  void OnCurrentChanged();

  Dialogs& m_dialogs;
  std::string m_settingsPath;
  Workspace m_ws;
  ProjectTreeModel* m_model = nullptr;
  QSplitter* m_splitter = nullptr;
  QTreeView* m_tree = nullptr;
  SettingsPanel* m_settingsPanel = nullptr;
  BinaryPanel* m_binaryPanel = nullptr;
  SourcePanel* m_sourcePanel = nullptr;
  ImportPanel* m_importPanel = nullptr;
  ExportPanel* m_exportPanel = nullptr;
  ISetDialog* m_isetDialog = nullptr;
  SettingsDialog* m_settingsDialog = nullptr;
  QAction* m_saveProject = nullptr;
  QMenu* m_lastProjects = nullptr;
  QAction* m_clangSelected = nullptr;
  QAction* m_clangAll = nullptr;
  QAction* m_assemblerSelected = nullptr;
  QAction* m_assemblerAll = nullptr;
  QLabel* m_pendingLabel = nullptr;
  QTimer* m_timer = nullptr;
  ProcessLauncher m_processLauncher;
  ToolRuns m_runs{m_ws, m_processLauncher};
  QTimer* m_runsTimer = nullptr;
  PendingPoll m_poll;
  bool m_inTick = false;
  std::vector<QWidget*> m_panels;
  std::vector<QAction*> m_addActions;
  QAction* m_addBinary = nullptr;
  QAction* m_createProcFile = nullptr;
  bool m_syncingSelection = false;
};

}  // namespace vornel
