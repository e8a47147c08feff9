#include "ui/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "formats/instruction_sets.h"
#include "formats/manager_settings.h"
#include "formats/process_file.h"
#include "toolchain/tool_commands.h"
#include "formats/project_file.h"
#include "project/entries.h"
#include "text/error.h"
#include "ui/build_output_pane.h"
#include "ui/dialogs.h"
#include "ui/entry_panels.h"
#include "ui/iset_dialog.h"
#include "ui/object_panels.h"
#include "ui/project_tree_model.h"
#include "ui/screen_bounds.h"
#include "ui/run_commands.h"
#include "ui/settings_dialog.h"
#include "ui/settings_panel.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// The window was laid out at 120 pixels per inch.
constexpr double kDesignDpi = 120.0;
constexpr int kDesignLeft = 325, kDesignTop = 119, kDesignWidth = 1368, kDesignHeight = 775, kDesignTreeWidth = 393;

}  // namespace

MainForm::MainForm(Dialogs& dialogs, std::string settingsPath, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_settingsPath(std::move(settingsPath)) {
  setObjectName("MainForm");
  setAcceptDrops(true);

  m_splitter = new QSplitter(Qt::Horizontal, this);
  m_splitter->setObjectName("Splitter1");
  m_splitter->setHandleWidth(5);
  m_splitter->setChildrenCollapsible(false);

  m_tree = new QTreeView(m_splitter);
  m_tree->setObjectName("PTree");
  m_tree->setHeaderHidden(true);
  m_tree->setIndentation(19);
  m_tree->setFrameShape(QFrame::NoFrame);
  // A double click expands; F2 and a slow second click edit.
  m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  m_tree->setTextElideMode(Qt::ElideMiddle);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tree, &QWidget::customContextMenuRequested, this, &MainForm::ShowTreeMenu);
  m_model = new ProjectTreeModel(m_ws.Tree(), this);
  m_model->SetRenameHandler([this](TreeNode* node, std::string text) { m_ws.SetNodeText(node, std::move(text)); });
  m_tree->setModel(m_model);

  // The panels scroll, so the window can be made as small as the user likes.
  auto* scroll = new QScrollArea(m_splitter);
  scroll->setObjectName("PanelScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* area = new QWidget;
  area->setObjectName("PanelArea");
  BuildPanels(area);
  scroll->setWidget(area);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  setCentralWidget(m_splitter);
  statusBar()->setObjectName("StatusBar");
  m_pendingLabel = new QLabel(statusBar());
  m_pendingLabel->setObjectName("PendingLabel");
  statusBar()->addPermanentWidget(m_pendingLabel);

  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &MainForm::OnCurrentChanged);
  connect(m_model, &ProjectTreeModel::SelectionSetByProgram, this, [this](const QModelIndex& index) {
    if (m_syncingSelection) return;
    m_syncingSelection = true;
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
  });
  connect(m_model, &ProjectTreeModel::ExpandAsked, this, [this](const QModelIndex& index, bool withDescendants) {
    if (withDescendants) m_tree->expandRecursively(index);
    else m_tree->expand(index);
  });
  // A rebuilt tree has no selection: no panel may go on editing a node that is gone.
  connect(m_model, &QAbstractItemModel::modelReset, this, &MainForm::PTreeClick);

  BuildOutputDock();
  BuildMenus();
  m_ws.SetChangeListener([this] { UpdateTitle(); });
  m_isetDialog = new ISetDialog(m_dialogs, this);
  m_settingsDialog = new SettingsDialog(m_dialogs, this);

  const double scale = logicalDpiX() / kDesignDpi;
  const auto scaled = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
  setGeometry(scaled(kDesignLeft), scaled(kDesignTop), scaled(kDesignWidth), scaled(kDesignHeight));
  m_splitter->setSizes({scaled(kDesignTreeWidth), scaled(kDesignWidth - kDesignTreeWidth)});
  ClampToScreen();
  FormCreate();
  UpdateTitle();
  ProjectItemClick();
  ShowPendingCount();

  m_timer = new QTimer(this);
  m_timer->setObjectName("Tmr");
  m_timer->setInterval(500);
  connect(m_timer, &QTimer::timeout, this, &MainForm::TmrTimer);
  m_timer->start();
}

void MainForm::FormCreate() {
  if (m_settingsPath.empty()) return;
  const QRect bounds = geometry();
  WindowPlacement placement{bounds.x(), bounds.y(), bounds.width(), bounds.height(), false};
  // A file that cannot be read is shown, and its keys keep their defaults; the
  // close then refuses to replace it, so none of its settings are lost.
  RunCommand([&] { ReadManagerSettings(m_settingsPath, m_ws, placement); });
  // Placed before the state: a later move would take the maximized state back.
  setGeometry(BoundsOnScreen(QRect(placement.left, placement.top, placement.width, placement.height)));
  setWindowState(placement.maximized ? Qt::WindowMaximized : Qt::WindowNoState);
  RunCommand([this] { ScanConfigurations(); });
}

bool MainForm::FormClose() {
  if (m_settingsPath.empty()) return true;
  const QRect bounds = geometry();
  const WindowPlacement placement{bounds.x(), bounds.y(), bounds.width(), bounds.height(), isMaximized()};
  try {
    WriteManagerSettings(m_settingsPath, m_ws, placement);
  } catch (const VornelError& e) {
    // The window must not become impossible to close.
    return m_dialogs.AskYesNo(this, QString::fromUtf8(kAppTitle),
                              Local(ErrorBoxText(e.what())) + tr("\nThe settings are not saved. Close anyway?"));
  }
  return true;
}

void MainForm::closeEvent(QCloseEvent* event) {
  bool saved = true;
  RunCommand([&] {
    saved = false;
    saved = PromptSaveProject();
  });
  if (saved && FormClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

MainForm::~MainForm() = default;

void MainForm::BuildPanels(QWidget* area) {
  auto* layout = new QVBoxLayout(area);
  m_settingsPanel = new SettingsPanel(m_ws, area);
  m_binaryPanel = new BinaryPanel(m_ws, area);
  m_sourcePanel = new SourcePanel(m_ws, area);
  m_importPanel = new ImportPanel(m_ws, area);
  m_exportPanel = new ExportPanel(m_ws, [this](const std::string& message) { ShowError(message); }, area);
  m_panels = {m_settingsPanel, m_binaryPanel, m_sourcePanel, m_importPanel, m_exportPanel};
  for (QWidget* panel : m_panels) {
    panel->hide();
    panel->setMaximumWidth(720);  // fields of a readable length on a wide window
    layout->addWidget(panel);
  }
  layout->addStretch(1);
}

void MainForm::BuildOutputDock() {
  m_outputDock = new QDockWidget(tr("Build output"), this);
  m_outputDock->setObjectName("BuildOutputDock");
  m_outputDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
  m_outputPane = new BuildOutputPane(m_outputDock);
  m_outputDock->setWidget(m_outputPane);
  addDockWidget(Qt::BottomDockWidgetArea, m_outputDock);
  m_outputDock->hide();  // shown when a run starts

  m_runCommands = new RunCommands(m_ws, *m_outputPane, this);
  m_model->SetRunStates(&m_runCommands->Runs());
  connect(m_runCommands, &RunCommands::RunsStarted, this, [this] {
    if (m_outputDock->isHidden()) m_outputDock->show();
  });
  connect(m_runCommands, &RunCommands::Message, this, [this](const QString& text) { statusBar()->showMessage(text); });
  connect(m_runCommands, &RunCommands::StatesChanged, this, &MainForm::ShowPendingCount);
  // A run that ended well joins at once instead of at the next tick.
  connect(m_runCommands, &RunCommands::JoinReady, this, [this] { QTimer::singleShot(0, this, &MainForm::TmrTimer); });
  connect(m_runCommands, &RunCommands::BuildEnded, this, &MainForm::RefreshViews);
}

void MainForm::SetLauncher(ToolLauncher& launcher) { m_runCommands->SetLauncher(launcher); }

QAction* MainForm::AddRunCommand(QMenu* menu, const char* name, const char* caption,
                                 void (RunCommands::*handler)(), const QKeySequence& shortcut) {
  QAction* action = menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  // The runs object is read in the slot itself: with this captured again by a
  // nested lambda, the sanitizer build's vptr check reported a bad object.
  connect(action, &QAction::triggered, this, [this, handler] {
    RunCommands* runs = m_runCommands;
    RunCommand([runs, handler] { (runs->*handler)(); });
  });
  return action;
}

QAction* MainForm::AddCommand(QMenu* menu, const char* name, const char* caption, void (MainForm::*handler)(),
                              const QKeySequence& shortcut) {
  QAction* action = menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  return action;
}

void MainForm::BuildMenus() {
  QMenu* files = menuBar()->addMenu(tr("&Files"));
  files->setObjectName("Files1");
  AddCommand(files, "Createproject", "&Create new project", &MainForm::CreateprojectClick, QKeySequence::New);
  AddCommand(files, "Openproject", "&Open project", &MainForm::OpenprojectClick, QKeySequence::Open);
  m_saveProject = AddCommand(files, "Saveproject", "&Save project", &MainForm::SaveprojectClick, QKeySequence::Save);
  m_lastProjects = files->addMenu(tr("&Last projects"));
  m_lastProjects->setObjectName("Lastprojects");
  m_lastProjects->menuAction()->setObjectName("LastprojectsItem");
  files->addSeparator()->setObjectName("N2");
  AddCommand(files, "ExitItem", "E&xit", &MainForm::ExitItemClick, QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(files, &QMenu::aboutToShow, this, &MainForm::Files1Click);

  QMenu* project = menuBar()->addMenu(tr("&Project"));
  project->setObjectName("ProjectItem");
  m_addActions.push_back(AddCommand(project, "AddCsource", "Add &C-source...", &MainForm::AddCsourceClick));
  m_addActions.push_back(AddCommand(project, "AddASMsource1", "Add &ASSM-source...", &MainForm::AddASMsource1Click));
  m_addActions.push_back(AddCommand(project, "AddExport", "Add &exported procedure entry", &MainForm::AddExportClick));
  m_addActions.push_back(AddCommand(project, "AddImport", "Add &imported procedure entry", &MainForm::AddImportClick));
  m_addBinary = AddCommand(project, "AddbinarytoprojectItem", "Add &binary to project...",
                           &MainForm::AddbinarytoprojectItemClick);
  project->addSeparator()->setObjectName("N1");
  m_createProcFile = AddCommand(project, "CreateProcFile", "Create &process file", &MainForm::CreateProcFileClick);
  project->addSeparator()->setObjectName("N3");
  // Delete and F2 act on the tree only: in a text field they keep their meaning.
  m_removeItem = AddCommand(project, "RemoveItem", "&Remove from project", &MainForm::RemoveItemClick,
                            QKeySequence::Delete);
  m_renameItem = AddCommand(project, "RenameItem", "Re&name", &MainForm::RenameItemClick, QKeySequence(Qt::Key_F2));
  for (QAction* action : {m_removeItem, m_renameItem}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tree->addAction(action);
  }
  m_copyPath = AddCommand(nullptr, "CopyPath", "&Copy path", &MainForm::CopyPathClick);
  m_openFolder = AddCommand(nullptr, "OpenFolder", "Open containing &folder", &MainForm::OpenFolderClick);
  connect(project, &QMenu::aboutToShow, this, &MainForm::ProjectItemClick);

  QMenu* run = menuBar()->addMenu(tr("&Run"));
  run->setObjectName("RunItem");
  m_clangSelected = AddRunCommand(run, "CLangcompileselected", "CLang compile &selected",
                                  &RunCommands::CLangcompileselectedClick);
  m_clangAll = AddRunCommand(run, "CLangcompileall", "CLang compile &all", &RunCommands::CLangcompileallClick);
  m_assemblerSelected = AddRunCommand(run, "Assemblercompileselected", "Assem&bler compile selected",
                                      &RunCommands::AssemblercompileselectedClick);
  m_assemblerAll =
      AddRunCommand(run, "Assemblercompileall", "Assembler compile a&ll", &RunCommands::AssemblercompileallClick);
  run->addSeparator()->setObjectName("N3");
  m_compileCurrent = AddRunCommand(run, "CompileCurrent", "&Compile", &RunCommands::CompileCurrentClick,
                                   QKeySequence(Qt::Key_F7));
  m_buildAll = AddRunCommand(run, "Buildall", "B&uild all", &RunCommands::BuildallClick,
                             QKeySequence(Qt::CTRL | Qt::Key_B));
  run->addSeparator()->setObjectName("N4");
  QAction* showOutput = m_outputDock->toggleViewAction();
  showOutput->setObjectName("BuildOutputToggle");
  showOutput->setText(tr("Build &output"));
  run->addAction(showOutput);
  connect(run, &QMenu::aboutToShow, this, &MainForm::RunItemClick);

  QMenu* settings = menuBar()->addMenu(tr("&Settings"));
  settings->setObjectName("Settings1");
  AddCommand(settings, "Corescollection", "&Cores collection", &MainForm::CorescollectionClick);
  AddCommand(settings, "SettingsItem", "&Settings", &MainForm::SettingsItemClick, QKeySequence::Preferences);
  BuildHelpMenu();
}

void MainForm::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const VornelError& e) {
    ShowError(e.what());
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory");
  }
  RefreshViews();
}

void MainForm::ShowError(const std::string& message) { m_dialogs.ShowError(this, Local(ErrorBoxText(message))); }

void MainForm::ReportRefused(const std::vector<std::string>& refused) {
  if (refused.empty()) return;
  std::string text;
  for (const auto& path : refused) {
    if (!text.empty()) text += "\n";
    text += ErrorBoxText(Workspace::RefusedPathMessage(path));
  }
  m_dialogs.ShowError(this, Local(text));
}

void MainForm::RefreshViews() {
  RunItemClick();  // the shortcuts F7 and Ctrl+B follow what the menu would offer
  m_settingsPanel->Refresh();
  m_exportPanel->RefreshObjects();
  // A command may have changed what the visible panel shows (an object's length).
  if (!m_binaryPanel->isHidden()) m_binaryPanel->ShowBinaryDetails();
  ProjectItemClick();
  UpdateTitle();
}

void MainForm::CreateprojectClick() {
  if (!PromptSaveProject()) return;
  const auto chosen = m_dialogs.SaveFileName(this);
  if (!chosen) return;
  const bool createFolder = m_dialogs.AskYesNo(this, tr("Create project"), tr("Create project folder ?"));
  const std::string folderProblem = m_ws.CreateProject(Bytes(*chosen), createFolder);
  ExpandProject();
  if (!folderProblem.empty()) m_dialogs.ShowError(this, Local(folderProblem));
  statusBar()->showMessage(tr("Created project %1 in %2").arg(Local(m_ws.Tree().Root()->Text()), Local(m_ws.ProjectDir())));
}

std::optional<std::vector<std::string>> MainForm::ChooseFiles() {
  const auto chosen = m_dialogs.OpenFileNames(this);
  if (!chosen) return std::nullopt;
  std::vector<std::string> paths;
  for (const QString& path : *chosen) paths.push_back(Bytes(path));
  return paths;
}

void MainForm::AddSources(NodeKind categoryKind) {
  const auto paths = ChooseFiles();
  if (!paths) return;
  const int before = ItemCount(categoryKind);
  ReportRefused(m_ws.AddSources(categoryKind, *paths));
  SelectAdded(categoryKind, before);
}

void MainForm::AddCsourceClick() { AddSources(nkCSources); }

void MainForm::AddASMsource1Click() { AddSources(nkAssmSources); }

void MainForm::AddbinarytoprojectItemClick() {
  const auto paths = ChooseFiles();
  if (!paths) return;
  const int before = ItemCount(nkBinaries);
  ReportRefused(m_ws.AddBinaries(*paths));
  SelectAdded(nkBinaries, before);
}

void MainForm::CreateProcFileClick() {
  // The status bar says what happened; a file that cannot be written at all
  // gets the error box as every other file the window writes.
  const ProcessFileResult result = CreateProcessFile(m_ws);
  statusBar()->showMessage(Local(ProcessFileStatusText(result)));
  for (const std::string& warning : result.warnings) m_outputPane->AppendNote(Local("warning: " + warning), false);
  if (!result.writeError.empty()) ShowError(result.writeError);
}

void MainForm::AddExportClick() {
  const int before = ItemCount(nkExports);
  vornel::AddExportClick(m_ws);
  SelectAdded(nkExports, before);
}

void MainForm::AddImportClick() {
  const int before = ItemCount(nkImports);
  vornel::AddImportClick(m_ws);
  SelectAdded(nkImports, before);
}

void MainForm::ExitItemClick() { close(); }

void MainForm::RunItemClick() {
  if (!m_buildAll) return;  // the menus are not built yet
  const RunMenuState state = vornel::RunItemClick(m_ws);
  m_clangSelected->setEnabled(state.clangCompileSelected);
  m_clangAll->setEnabled(state.clangCompileAll);
  m_assemblerSelected->setEnabled(state.assemblerCompileSelected);
  m_assemblerAll->setEnabled(state.assemblerCompileAll);
  m_compileCurrent->setEnabled(state.compileCurrent);
  m_buildAll->setEnabled(state.buildAll && !m_runCommands->Building());
}

void MainForm::ShowPendingCount() {
  m_pendingLabel->setText(tr("Pending tool runs: %1").arg(PendingCount(m_ws)));
}

void MainForm::TmrTimer() {
  // A tick never starts inside another; one that reports an error lets the
  // next ticks run while its box is open.
  if (m_inTick) return;
  m_inTick = true;
  std::string error;
  std::vector<std::string> refused;
  try {
    const PollResult result = m_runCommands->Tick();
    refused = result.refused;
    if (result.treeChanged) RefreshViews();
  } catch (const VornelError& e) {
    error = e.what();
  }
  ShowPendingCount();
  m_inTick = false;
  if (error.empty() && refused.empty()) return;
  // Qt does not run a timer's handler again while an earlier call of it is on
  // the stack; a box opened here would stop every tick until it is closed.
  QTimer::singleShot(0, this, [this, error, refused] {
    if (!error.empty()) ShowError(error);
    ReportRefused(refused);
  });
}

bool MainForm::PromptSaveProject() {
  if (m_ws.Tree().Count() == 0) return true;
  switch (m_dialogs.AskYesNoCancel(this, tr("Confirmation"), tr("Save project ?"))) {
    case Dialogs::Answer::Yes: SaveprojectClick(); return true;
    case Dialogs::Answer::No: return true;
    case Dialogs::Answer::Cancel: break;
  }
  statusBar()->showMessage(tr("Cancelled"), 3000);
  return false;
}

void MainForm::SaveprojectClick() {
  SaveProject(m_ws);
  statusBar()->showMessage(tr("Saved %1").arg(Local(ProjectFilePath(m_ws))));
}

void MainForm::OpenprojectClick() {
  if (!PromptSaveProject()) return;
  // A typed name of a file that does not exist is accepted: it opens as a new, empty project.
  const auto chosen = m_dialogs.OpenFileName(this, QString());
  if (!chosen || chosen->isEmpty()) return;
  OpenProjectFile(Bytes(*chosen));
}

void MainForm::OpenRecentProject(const std::string& path) {
  if (!PromptSaveProject()) return;
  OpenProjectFile(path);
}

void MainForm::OpenFromCommandLine(const std::string& path) {
  RunCommand([this, &path] { OpenRecentProject(path); });
}

void MainForm::OpenProjectFile(const std::string& path) {
  bool holdsProject = true;
  m_model->Rebuild([&] { holdsProject = OpenProject(m_ws, path); });
  ExpandProject();
  m_ws.Tree().Select(m_ws.Tree().Root());
  RefreshViews();
  PTreeClick();
  QString status = tr("Opened %1").arg(Local(path));
  if (const int missing = m_ws.Tree().CountMissing()) status = Local(MissingFilesText(missing));
  // Opened all the same, as any file is; but the user should know it was none.
  if (!holdsProject) status = Local(HoldsNoProjectText(path));
  statusBar()->showMessage(status);
}

void MainForm::Files1Click() {
  m_saveProject->setEnabled(m_ws.Tree().Count() > 0);
  const auto& recent = m_ws.RecentList();
  m_lastProjects->menuAction()->setEnabled(!recent.empty());
  if (recent.empty()) return;
  m_lastProjects->clear();
  for (const auto& path : recent) {
    // The caption shows the path; "&" would otherwise become an access key.
    QAction* item = m_lastProjects->addAction(Local(path).replace(u'&', QStringLiteral("&&")));
    connect(item, &QAction::triggered, this, [this, path] { RunCommand([this, path] { OpenRecentProject(path); }); });
  }
}

void MainForm::SettingsItemClick() {
  m_settingsDialog->Load(m_ws);
  if (m_dialogs.RunModal(*m_settingsDialog)) m_settingsDialog->Store(m_ws);
}

void MainForm::CorescollectionClick() {
  m_isetDialog->SetPaths(m_ws.ISetList());
  if (!m_dialogs.RunModal(*m_isetDialog)) return;
  m_ws.ISetList() = m_isetDialog->Paths();
  ScanConfigurations();
}

void MainForm::ScanConfigurations() {
  // A file that cannot be read ends the scan; the selectors still show the
  // names read before it.
  try {
    ScanInstructionSets(m_ws);
  } catch (...) {
    RefreshConfigurations();
    throw;
  }
  RefreshConfigurations();
}

void MainForm::ProjectItemClick() {
  const bool hasProject = m_ws.Tree().Count() > 0;
  m_createProcFile->setEnabled(m_ws.Tree().CountKind(nkBinary) > 0);
  m_addBinary->setEnabled(hasProject);
  for (QAction* action : m_addActions) action->setEnabled(hasProject);
  UpdateNodeActions();
}

void MainForm::RefreshConfigurations() {
  m_binaryPanel->RefreshConfigurations();
  m_sourcePanel->RefreshConfigurations();
}

void MainForm::OnCurrentChanged() {
  if (!m_syncingSelection) {
    m_syncingSelection = true;
    m_ws.Tree().Select(ProjectTreeModel::NodeOf(m_tree->currentIndex()));
    m_syncingSelection = false;
  }
  PTreeClick();
  UpdateNodeActions();
}

void MainForm::PTreeClick() {
  RunItemClick();
  const TreeNode* node = m_ws.Tree().Selected();
  const NodeKind kind = node ? node->Kind() : nkEmpty;
  m_settingsPanel->setVisible(node && !node->Parent());
  m_binaryPanel->setVisible(node && kind == nkBinary);
  m_sourcePanel->setVisible(node && (kind == nkCSource || kind == nkLlvmFile));
  m_exportPanel->setVisible(node && kind == nkExport);
  m_importPanel->setVisible(node && kind == nkImport);
  if (!node) return;
  if (kind == nkBinary) m_binaryPanel->ShowBinaryDetails();
  if (kind == nkCSource || kind == nkLlvmFile) m_sourcePanel->ShowSourceDetails();
  if (kind == nkExport) m_exportPanel->ShowExportEntry();
  if (kind == nkImport) m_importPanel->ShowImportEntry();
  if (!node->Parent()) m_settingsPanel->Refresh();
}

}  // namespace vornel
