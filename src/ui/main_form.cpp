#include "ui/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include "formats/instruction_sets.h"
#include "formats/manager_settings.h"
#include "formats/process_file.h"
#include "toolchain/tool_commands.h"
#include "formats/project_file.h"
#include "platform/paths.h"
#include "project/command_rules.h"
#include "project/entries.h"
#include "project/project_state.h"
#include "text/error.h"
#include "ui/build_options_dialog.h"
#include "ui/build_output_pane.h"
#include "ui/dialogs.h"
#include "ui/entry_panels.h"
#include "ui/image_view.h"
#include "ui/iset_dialog.h"
#include "ui/object_panels.h"
#include "ui/project_tree_model.h"
#include "ui/project_tree_view.h"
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

  // Above the tree, the filter field that Ctrl+F opens.
  auto* treeSide = new QWidget(m_splitter);
  treeSide->setObjectName("TreeSide");
  auto* treeLayout = new QVBoxLayout(treeSide);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->setSpacing(2);
  m_filter = new QLineEdit(treeSide);
  m_filter->setObjectName("TreeFilter");
  m_filter->setPlaceholderText(tr("Filter: file or entry name"));
  m_filter->setClearButtonEnabled(true);
  m_filter->hide();
  treeLayout->addWidget(m_filter);
  m_tree = new ProjectTreeView(treeSide);
  treeLayout->addWidget(m_tree);
  m_tree->setObjectName("PTree");
  m_tree->setHeaderHidden(true);
  m_tree->setIndentation(19);
  m_tree->setFrameShape(QFrame::NoFrame);
  // A double click expands and F2 edits. A second click does not: after Add or
  // Remove the program selects a node, and a click on it then renamed it.
  m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  m_tree->setTextElideMode(Qt::ElideMiddle);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tree, &QWidget::customContextMenuRequested, this, &MainForm::ShowTreeMenu);
  m_model = new ProjectTreeModel(m_ws.Tree(), this);
  m_model->SetRenameHandler([this](TreeNode* node, std::string text) {
    m_commandName = tr("Rename %1").arg(Local(ExtractFileName(node->Text())));
    m_ws.SetNodeText(node, std::move(text));
    FinishChange();
    m_commandName.clear();
  });
  m_model->SetProjectFolder(&m_ws.ProjectDir());
  m_model->SetPathResolver([this](const std::string& stored) { return m_ws.ResolvedPath(stored); });
  m_tree->setModel(m_model);
  m_tree->setItemDelegate(new ProjectTreeDelegate(m_tree));
  connect(m_filter, &QLineEdit::textChanged, this, &MainForm::ApplyFilter);
  m_filter->installEventFilter(this);
  // The watched files follow the tree, once per burst of changes.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(m_model, signal, this, &MainForm::WatchFilesSoon);
  }
  connect(m_model, &QAbstractItemModel::modelReset, this, &MainForm::WatchFilesSoon);
  connect(m_model, &QAbstractItemModel::dataChanged, this, &MainForm::WatchFilesSoon);
  // Nodes added while a filter is set follow it.
  connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
    if (!m_filter->text().isEmpty()) QTimer::singleShot(0, this, &MainForm::ApplyFilter);
  });
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    if (!m_filter->text().isEmpty()) QTimer::singleShot(0, this, &MainForm::ApplyFilter);
  });

  // The panels scroll, so the window can be made as small as the user likes.
  auto* scroll = new QScrollArea(m_splitter);
  scroll->setObjectName("PanelScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Tab goes from the tree straight to the panel's first field, not to an invisible stop.
  scroll->setFocusPolicy(Qt::NoFocus);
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
  m_issueLabel = new QLabel(statusBar());
  m_issueLabel->setObjectName("IssueCountLabel");
  statusBar()->addPermanentWidget(m_issueLabel);
  statusBar()->addPermanentWidget(m_pendingLabel);
  m_buildProgress = new QProgressBar(statusBar());
  m_buildProgress->setObjectName("BuildProgress");
  m_buildProgress->setFormat(tr("%v of %m"));
  m_buildProgress->setMaximumWidth(200);
  m_buildProgress->hide();
  statusBar()->addPermanentWidget(m_buildProgress);
  m_stopBuildButton = new QToolButton(statusBar());
  m_stopBuildButton->setObjectName("StatusStopBuildButton");
  m_stopBuildButton->setText(tr("Stop"));
  m_stopBuildButton->setToolTip(tr("Stop build"));
  m_stopBuildButton->hide();
  statusBar()->addPermanentWidget(m_stopBuildButton);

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

  SetUpHistory();
  BuildOutputDock();
  BuildMenus();
  m_ws.SetChangeListener([this] {
    UpdateTitle();
    NoteChange();
  });
  m_isetDialog = new ISetDialog(m_dialogs, this);
  m_settingsDialog = new SettingsDialog(m_dialogs, this);
  m_buildOptionsDialog = new BuildOptionsDialog(this);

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
  RestoreLayout();
  RunCommand([this] { ScanConfigurations(); });
}

bool MainForm::FormClose() {
  if (m_settingsPath.empty()) return true;
  m_ws.WindowLayout = SavedLayout();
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
  m_outputDock->setWidget(BuildOutputTabs());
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
  connect(m_runCommands, &RunCommands::BuildEnded, this, [this] {
    RefreshViews();
    RecheckDisk();
    ShowIssueCounts();
  });
  connect(m_runCommands, &RunCommands::Message, this, &MainForm::ShowIssueCounts);
  connect(m_runCommands, &RunCommands::ProcessFileWritten, this, &MainForm::ShowProcessWritten);
  connect(m_runCommands, &RunCommands::BuildProgress, this, &MainForm::ShowBuildProgress);
  connect(m_runCommands, &RunCommands::BuildEnded, this, [this] { ShowBuildProgress(0, -1); });
  connect(m_stopBuildButton, &QToolButton::clicked, m_runCommands, &RunCommands::StopbuildClick);
}

void MainForm::SetLauncher(ToolLauncher& launcher) { m_runCommands->SetLauncher(launcher); }

QAction* MainForm::AddRunCommand(QMenu* menu, const char* name, const char* caption,
                                 void (RunCommands::*handler)(), const QKeySequence& shortcut) {
  QAction* action = menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  // The runs object is read in the slot itself: with this captured again by a
  // nested lambda, the sanitizer build's vptr check reported a bad object.
  connect(action, &QAction::triggered, this, [this, handler, action] {
    RunCommands* runs = m_runCommands;
    m_commandName = action->text().remove(u'&');
    RunCommand([runs, handler] { (runs->*handler)(); });
  });
  return action;
}

QAction* MainForm::AddCommand(QMenu* menu, const char* name, const char* caption, void (MainForm::*handler)(),
                              const QKeySequence& shortcut) {
  QAction* action = menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [this, handler, action] {
    QString shown = action->text().remove(u'&');
    if (shown.endsWith("...")) shown.chop(3);
    m_commandName = shown;
    RunCommand([this, handler] { (this->*handler)(); });
  });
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

  // Undo and redo name the step they take back or make again ("Undo Remove util.c").
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName("EditItem");
  QAction* undo = m_history->createUndoAction(this, tr("&Undo"));
  undo->setObjectName("Undo");
  undo->setShortcuts(QKeySequence::Undo);
  QAction* redo = m_history->createRedoAction(this, tr("&Redo"));
  redo->setObjectName("Redo");
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  AddCommand(edit, "FindInTree", "&Find in tree", &MainForm::FindInTreeClick, QKeySequence::Find);
  // As in Qt Creator: F6 and Shift+F6 walk the Issues list and open each issue.
  QAction* nextIssue = edit->addAction(tr("Ne&xt issue"));
  nextIssue->setObjectName("NextIssue");
  nextIssue->setShortcut(QKeySequence(Qt::Key_F6));
  connect(nextIssue, &QAction::triggered, this, [this] { StepIssue(1); });
  QAction* previousIssue = edit->addAction(tr("Pre&vious issue"));
  previousIssue->setObjectName("PreviousIssue");
  previousIssue->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  connect(previousIssue, &QAction::triggered, this, [this] { StepIssue(-1); });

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
  m_buildOptions = AddCommand(project, "BuildOptionsItem", "Build &options...", &MainForm::BuildOptionsClick);
  m_makeRelative = AddCommand(project, "MakePathsRelative", "&Make paths relative", &MainForm::MakePathsRelativeClick);
  project->addSeparator()->setObjectName("N5");
  // Delete and F2 act on the tree only: in a text field they keep their meaning.
  m_removeItem = AddCommand(project, "RemoveItem", "&Remove from project", &MainForm::RemoveItemClick,
                            QKeySequence::Delete);
  m_renameItem = AddCommand(project, "RenameItem", "Re&name", &MainForm::RenameItemClick, QKeySequence(Qt::Key_F2));
  for (QAction* action : {m_removeItem, m_renameItem}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tree->addAction(action);
  }
  // The keyboard's way to the context menu, as on other desktops.
  auto* nodeMenu = new QAction(tr("Node menu"), m_tree);
  nodeMenu->setObjectName("NodeMenuKey");
  nodeMenu->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  nodeMenu->setShortcutContext(Qt::WidgetShortcut);
  connect(nodeMenu, &QAction::triggered, this, &MainForm::ShowCurrentNodeMenu);
  m_tree->addAction(nodeMenu);
  m_copyPath = AddCommand(nullptr, "CopyPath", "&Copy path", &MainForm::CopyPathClick);
  m_openFolder = AddCommand(nullptr, "OpenFolder", "Open containing &folder", &MainForm::OpenFolderClick);
  m_openInEditor = AddCommand(nullptr, "OpenInEditor", "Open in &editor", &MainForm::OpenInEditorClick);
  // Enter and a double click open a source; on a category a double click still expands it.
  connect(m_tree, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (IsEditable(ProjectTreeModel::NodeOf(index))) RunCommand([this] { OpenInEditorClick(); });
  });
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
  m_rebuildAll = AddRunCommand(run, "Rebuildall", "&Rebuild all", &RunCommands::RebuildallClick);
  m_stopBuild = AddRunCommand(run, "Stopbuild", "S&top build", &RunCommands::StopbuildClick);
  m_stopBuild->setEnabled(false);
  run->addSeparator()->setObjectName("N4");
  QAction* showOutput = m_outputDock->toggleViewAction();
  showOutput->setObjectName("BuildOutputToggle");
  showOutput->setText(tr("Build &output"));
  showOutput->setShortcut(QKeySequence(Qt::ALT | Qt::Key_0));
  run->addAction(showOutput);
  AddCommand(run, "ProcessImage", "Process &image", &MainForm::ProcessImageClick);
  connect(run, &QMenu::aboutToShow, this, &MainForm::RunItemClick);

  QMenu* settings = menuBar()->addMenu(tr("&Settings"));
  settings->setObjectName("Settings1");
  AddCommand(settings, "Corescollection", "&Cores collection", &MainForm::CorescollectionClick);
  AddCommand(settings, "SettingsItem", "&Settings", &MainForm::SettingsItemClick, QKeySequence::Preferences);
  BuildHelpMenu();
}

void MainForm::RunCommand(const std::function<void()>& command) {
  // A field's edit still waiting to become a step is one before the command's own.
  if (m_changePending) {
    const QString name = m_commandName;
    FinishChange();
    m_commandName = name;
  }
  try {
    command();
  } catch (const VornelError& e) {
    ShowError(e.what());
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory");
  }
  FinishChange();
  m_commandName.clear();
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
  if (!m_ws.ProjectDir().empty()) m_dialogs.SetStartFolder(Local(m_ws.ProjectDir()));
  RunItemClick();  // the shortcuts F7 and Ctrl+B follow what the menu would offer
  m_settingsPanel->Refresh();
  m_exportPanel->RefreshObjects();
  // A command may have changed what the visible panel shows (an object's length).
  if (!m_binaryPanel->isHidden()) m_binaryPanel->ShowBinaryDetails();
  ProjectItemClick();
  UpdateTitle();
  WatchFiles();
}

void MainForm::CreateprojectClick() {
  if (!PromptSaveProject()) return;
  const auto chosen = m_dialogs.SaveFileName(this);
  if (!chosen) return;
  const bool createFolder = m_dialogs.AskYesNo(this, tr("Create project"), tr("Create project folder ?"));
  const std::string folderProblem = m_ws.CreateProject(Bytes(*chosen), createFolder);
  ResetHistory(false);
  m_outputPane->ClearIssues();
  ShowIssueCounts();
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
  if (result.written) ShowProcessWritten(result);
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
  m_rebuildAll->setEnabled(m_buildAll->isEnabled());
  m_stopBuild->setEnabled(m_runCommands->Building());
}

void MainForm::ShowBuildProgress(int ended, int total) {
  const bool building = total >= 0 && m_runCommands->Building();
  m_buildProgress->setVisible(building);
  m_stopBuildButton->setVisible(building);
  if (building) {
    m_buildProgress->setRange(0, std::max(total, 1));
    m_buildProgress->setValue(total == 0 ? 1 : ended);
  }
  RunItemClick();
}

void MainForm::StepIssue(int step) {
  if (!m_outputPane->StepIssue(step)) {
    statusBar()->showMessage(tr("No issues"), 3000);
    return;
  }
  if (m_outputDock->isHidden()) m_outputDock->show();
}

void MainForm::ShowIssueCounts() {
  const auto [errors, warnings] = m_outputPane->IssueCounts();
  m_issueLabel->setText(tr("%1 error%2, %3 warning%4")
                            .arg(errors)
                            .arg(errors == 1 ? "" : "s")
                            .arg(warnings)
                            .arg(warnings == 1 ? "" : "s"));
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
  m_commandName = tr("Tool results");
  try {
    const PollResult result = m_runCommands->Tick();
    refused = result.refused;
    if (result.treeChanged) {
      RefreshViews();
      RecheckDisk();
    }
  } catch (const VornelError& e) {
    error = e.what();
  }
  FinishChange();
  m_commandName.clear();
  ShowPendingCount();
  m_inTick = false;
  if (error.empty() && m_runCommands->MoreReady()) QTimer::singleShot(0, this, &MainForm::TmrTimer);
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
  m_history->setClean();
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
  try {
    m_model->Rebuild([&] { holdsProject = OpenProject(m_ws, path); });
  } catch (...) {
    ResetHistory(false);
    throw;
  }
  ResetHistory(!m_ws.Modified());
  m_outputPane->ClearIssues();
  ShowIssueCounts();
  ExpandProject();
  m_ws.Tree().Select(m_ws.Tree().Root());
  RefreshViews();
  if (m_imageView->isVisible()) m_imageView->Refresh();
  RecheckDisk();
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
  int number = 0;
  for (const auto& path : recent) {
    // The first nine are reached by their number; a "&" of the path is shown as written.
    ++number;
    const QString prefix = number <= 9 ? QString("&%1 ").arg(number) : QString();
    QAction* item = m_lastProjects->addAction(prefix + Local(path).replace(u'&', QStringLiteral("&&")));
    connect(item, &QAction::triggered, this, [this, path] { RunCommand([this, path] { OpenRecentProject(path); }); });
  }
}

void MainForm::SettingsItemClick() {
  m_settingsDialog->Load(m_ws);
  if (m_dialogs.RunModal(*m_settingsDialog)) m_settingsDialog->Store(m_ws);
}

void MainForm::BuildOptionsClick() {
  if (m_ws.Tree().Count() == 0) return;
  m_buildOptionsDialog->Load(m_ws);
  if (m_dialogs.RunModal(*m_buildOptionsDialog)) m_buildOptionsDialog->Store(m_ws);
}

void MainForm::MakePathsRelativeClick() {
  if (m_ws.Tree().Count() == 0) return;
  const int changed = m_ws.MakePathsRelative();
  statusBar()->showMessage(changed == 0 ? tr("No path inside %1 is stored as a whole path").arg(Local(m_ws.ProjectDir()))
                           : changed == 1 ? tr("1 path is now relative to %1").arg(Local(m_ws.ProjectDir()))
                                          : tr("%1 paths are now relative to %2").arg(changed).arg(Local(m_ws.ProjectDir())));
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
  const TreeNode* node = m_ws.Tree().Selected();
  const auto applies = [this, node](NodeCommand command) { return CommandApplies(command, m_ws, node); };
  m_createProcFile->setEnabled(applies(NodeCommand::CreateProcessFile));
  m_addBinary->setEnabled(applies(NodeCommand::AddBinary));
  m_buildOptions->setEnabled(applies(NodeCommand::BuildOptions));
  m_makeRelative->setEnabled(applies(NodeCommand::MakePathsRelative));
  const NodeCommand adds[] = {NodeCommand::AddCSource, NodeCommand::AddAssmSource, NodeCommand::AddExport,
                              NodeCommand::AddImport};
  for (std::size_t i = 0; i < m_addActions.size(); ++i) m_addActions[i]->setEnabled(applies(adds[i]));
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
  NoteSelection();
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
