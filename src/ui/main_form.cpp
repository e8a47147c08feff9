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
#include <QSocketNotifier>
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
#include "platform/terminal.h"
#include "toolchain/object_list_harvest.h"
#include "toolchain/tool_commands.h"
#include "formats/project_file.h"
#include "platform/folder_watch.h"
#include "platform/paths.h"
#include "platform/stat_cache.h"
#include "project/entries.h"
#include "project/file_kinds.h"
#include "project/project_state.h"
#include "text/error.h"
#include "toolchain/file_states.h"
#include "ui/build_options_dialog.h"
#include "ui/build_output_pane.h"
#include "ui/dialogs.h"
#include "ui/entry_panels.h"
#include "ui/files_menu.h"
#include "ui/help_menu.h"
#include "ui/image_view.h"
#include "ui/iset_dialog.h"
#include "ui/object_panels.h"
#include "ui/project_tree_model.h"
#include "ui/project_menu.h"
#include "ui/project_tree_view.h"
#include "ui/screen_bounds.h"
#include "ui/run_commands.h"
#include "ui/run_menu.h"
#include "ui/settings_dialog.h"
#include "ui/settings_menu.h"
#include "ui/tree_context_menu.h"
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
  m_filter->setAccessibleName(tr("Filter the tree"));
  m_filter->setPlaceholderText(tr("Filter: file or entry name"));
  m_filter->setClearButtonEnabled(true);
  m_filter->hide();
  treeLayout->addWidget(m_filter);
  m_tree = new ProjectTreeView(treeSide);
  treeLayout->addWidget(m_tree);
  m_tree->setObjectName("PTree");
  m_tree->setAccessibleName(tr("Project tree"));
  m_tree->setHeaderHidden(true);
  // Every row is one line with one icon. Without this, each node the view
  // repaints (a run's state, a result joined) measured every row above it.
  m_tree->setUniformRowHeights(true);
  m_tree->setIndentation(19);
  m_tree->setFrameShape(QFrame::NoFrame);
  // A double click expands and F2 edits. A second click does not: after Add or
  // Remove the program selects a node, and a click on it then renamed it.
  m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  m_tree->setTextElideMode(Qt::ElideMiddle);
  // Shift and Ctrl pick many: a configuration, Delete and the context menu then act on all.
  m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tree, &QWidget::customContextMenuRequested, this, &MainForm::ShowTreeMenu);
  m_model = new ProjectTreeModel(m_ws.Tree(), this);
  m_model->SetRenameHandler([this](TreeNode* node, std::string text) {
    m_commandName = tr("Rename %1").arg(Local(ExtractFileName(node->Text())));
    m_ws.SetNodeText(node, std::move(text));
    FinishChange();
    m_commandName.clear();
    WatchFilesSoon();  // the new path is followed from now on
  });
  m_model->SetProjectFolder(&m_ws.ProjectDir());
  m_model->SetPathResolver([this](const std::string& stored) { return m_ws.ResolvedPath(stored); });
  m_model->SetConfigNamer([this](const TreeNode& node) { return m_ws.ConfigNameOf(node); });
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
  // The panels' and dialogs' fields are named for a screen reader by their labels.
  NameControlsByTheirLabels(this);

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
  m_outputPane->SetShowCommands(m_ws.Tools.ShowCommands);
  RunItemClick();
  for (const auto& [name, on] : {std::pair{"GroupByFolderItem", m_ws.TreeGroupByFolder},
                                 std::pair{"SortByNameItem", m_ws.TreeSortByName}})
    if (auto* action = findChild<QAction*>(name)) action->setChecked(on);
  ArrangeTree();
  // Placed before the state: a later move would take the maximized state back.
  // Room for a title bar now; the frame the window system tells is taken once shown.
  setGeometry(BoundsOnScreen(QRect(placement.left, placement.top, placement.width, placement.height), FrameMargins()));
  setWindowState(placement.maximized ? Qt::WindowMaximized : Qt::WindowNoState);
  RestoreLayout();
  RunCommand([this] { ScanConfigurations(); });
}

void MainForm::WriteSettingsFile() {
  m_ws.WindowLayout = SavedLayout();
  const QRect bounds = geometry();
  const WindowPlacement placement{bounds.x(), bounds.y(), bounds.width(), bounds.height(), isMaximized()};
  WriteManagerSettings(m_settingsPath, m_ws, placement);
}

void MainForm::SaveSettingsAfterOk() {
  // vornel reads the same file: what was just set must not wait for the window to close.
  if (m_settingsPath.empty()) return;
  RunCommand([this] {
    WriteSettingsFile();
    statusBar()->showMessage(tr("Settings saved to %1").arg(Local(m_settingsPath)));
  });
}

bool MainForm::FormClose() {
  if (m_settingsPath.empty()) return true;
  try {
    WriteSettingsFile();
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

MainForm::~MainForm() {
  // The undo stack is a child: it clears itself, and signals so, only after
  // this window's members are gone.
  if (m_history) m_history->disconnect(this);
}

void MainForm::BuildPanels(QWidget* area) {
  auto* layout = new QVBoxLayout(area);
  m_settingsPanel = new SettingsPanel(m_ws, area);
  m_binaryPanel = new BinaryPanel(m_ws, area);
  m_sourcePanel = new SourcePanel(m_ws, area);
  m_importPanel = new ImportPanel(m_ws, area);
  // Normal for an object added by hand: said in the status bar, not in a box at every selection.
  m_exportPanel = new ExportPanel(
      m_ws, [this](const std::string& message) { statusBar()->showMessage(tr("No labels to offer: %1").arg(Local(message))); },
      area);
  m_binaryPanel->SetSelection([this] { return SelectedNodes(); });
  m_sourcePanel->SetSelection([this] { return SelectedNodes(); });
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
  connect(m_runCommands, &RunCommands::RunStatesChanged, m_model, &ProjectTreeModel::RefreshRunStates);
  connect(m_runCommands, &RunCommands::RunsStarted, this, &MainForm::ShowOutputPane);
  connect(m_runCommands, &RunCommands::Message, this, [this](const QString& text) { statusBar()->showMessage(text); });
  connect(m_runCommands, &RunCommands::StatesChanged, this, &MainForm::ShowPendingCount);
  // A run that ended well joins at once instead of at the next tick.
  connect(m_runCommands, &RunCommands::JoinReady, this, [this] { QTimer::singleShot(0, this, &MainForm::TmrTimer); });
  m_runCommands->SetDiskLooks([this] { return &DiskLooks(); });
  // Results join one by one; the tree shows them in batches while the build runs.
  connect(m_runCommands, &RunCommands::BuildStarted, this, [this] { m_model->HoldAppends(true); });
  connect(m_runCommands, &RunCommands::BuildEnded, this, [this] { m_model->HoldAppends(false); });
  connect(m_runCommands, &RunCommands::BuildEnded, this, [this] {
    FinishChange();
    ShowIssueCounts();
    // Each of these looks at every file of the project: one per turn of the
    // event loop, so that the window answers in between.
    QTimer::singleShot(0, this, [this] {
      if (!m_runCommands->Building()) RefreshViews();
    });
    QTimer::singleShot(0, this, &MainForm::RecheckDisk);
  });
  connect(m_runCommands, &RunCommands::Message, this, &MainForm::ShowIssueCounts);
  connect(m_outputPane, &BuildOutputPane::IssuesChanged, this, &MainForm::ShowIssueCounts);
  connect(m_runCommands, &RunCommands::BusyChanged, this, &MainForm::RunItemClick);
  connect(m_outputPane, &BuildOutputPane::ShowCommandsToggled, this, [this](bool show) { m_ws.Tools.ShowCommands = show; });
  connect(m_runCommands, &RunCommands::ProcessFileWritten, this, &MainForm::ShowProcessWritten);
  connect(m_runCommands, &RunCommands::BuildProgress, this, &MainForm::ShowBuildProgress);
  connect(m_runCommands, &RunCommands::BuildEnded, this, [this] { ShowBuildProgress(0, -1); });
  connect(m_stopBuildButton, &QToolButton::clicked, m_runCommands, &RunCommands::StopbuildClick);
}

void MainForm::SetLauncher(ToolLauncher& launcher) { m_runCommands->SetLauncher(launcher); }

QAction* MainForm::AddCommand(QMenu* menu, const char* name, const char* caption, void (MainForm::*handler)(),
                              const QKeySequence& shortcut) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this,
          [this, handler, action] { RunNamedCommand(action->text().remove(u'&'), [this, handler] { (this->*handler)(); }); });
  return action;
}

void MainForm::RunNamedCommand(const QString& name, const std::function<void()>& command) {
  m_commandName = name;
  RunCommand(command);
}

void MainForm::BuildMenus() {
  m_filesMenu = new FilesMenu(*this, menuBar());

  // Undo and redo name the step they take back or make again ("Undo Remove util.c").
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName("EditItem");
  QAction* undo = m_history->createUndoAction(this, tr("&Undo"));
  undo->setObjectName("Undo");
  undo->setShortcuts(QKeySequence::Undo);
  QAction* redo = m_history->createRedoAction(this, tr("&Redo"));
  // A build's results still joining are a step of their own before the one taken back.
  for (QAction* action : {undo, redo}) {
    const bool isUndo = action == undo;
    action->disconnect(m_history);
    connect(action, &QAction::triggered, this, [this, isUndo] {
      FinishChange();
      if (isUndo)
        m_history->undo();
      else
        m_history->redo();
    });
  }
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

  m_projectMenu = new ProjectMenu(*this, menuBar(), m_tree);
  m_runMenu = new RunMenu(*this, menuBar(), m_outputDock);
  m_treeMenu = new TreeContextMenu(*this, m_tree, {m_filesMenu, m_projectMenu, m_runMenu});
  new SettingsMenu(*this, menuBar());
  new HelpMenu(*this, menuBar());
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
  // Once per turn however many commands refresh: it looks at every file's path.
  WatchFilesSoon();
}

void MainForm::CreateprojectClick() {
  if (!PromptSaveProject()) return;
  const auto chosen = m_dialogs.SaveFileName(this);
  if (!chosen) return;
  const bool createFolder = m_dialogs.AskYesNo(this, tr("Create project"), tr("Create project folder ?"));
  const std::string folderProblem = m_ws.CreateProject(Bytes(*chosen), createFolder);
  // Outputs apart from the sources from the first build on.
  ProjectOptions options = m_ws.Options();
  options.outputFolder = ProjectOptions::kNewProjectOutputFolder;
  m_ws.SetOptions(std::move(options));
  ResetHistory(false);
  m_outputPane->ClearIssues();
  ShowIssueCounts();
  ExpandProject();
  if (!folderProblem.empty()) m_dialogs.ShowError(this, Local(folderProblem));
  statusBar()->showMessage(tr("Created project %1 in %2").arg(Local(m_ws.Tree().Root()->Text()), Local(m_ws.ProjectDir())));
}

namespace {

// "C sources (*.c);;All files (*)" and so on.
QString KindFilter(NodeKind categoryKind) {
  QString patterns;
  for (const std::string_view ext : ExtensionsOf(categoryKind))
    patterns += (patterns.isEmpty() ? "*." : " *.") + QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
  QString title;
  switch (categoryKind) {
    case nkCSources: title = MainForm::tr("C sources"); break;
    case nkAssmSources: title = MainForm::tr("Assembler sources"); break;
    case nkBinaries: title = MainForm::tr("Binary objects"); break;
    default: return MainForm::tr("All files (*)");
  }
  return title + " (" + patterns + ");;" + MainForm::tr("All files (*)");
}

QString Plural(std::size_t n, NodeKind categoryKind) {
  return QString::number(n) + " " + Local(FileKindName(categoryKind)) + (n == 1 ? "" : "s");
}

// At most a screenful of names in a question; the rest counted.
QString NameList(const std::vector<std::string>& paths) {
  constexpr std::size_t kShown = 12;
  QStringList names;
  for (std::size_t i = 0; i < paths.size() && i < kShown; ++i) names << Local(paths[i]);
  if (paths.size() > kShown) names << MainForm::tr("and %1 more").arg(paths.size() - kShown);
  return names.join('\n');
}

}  // namespace

std::optional<std::vector<std::string>> MainForm::ChooseFiles(NodeKind categoryKind) {
  const auto chosen = m_dialogs.OpenFileNames(this, KindFilter(categoryKind));
  if (!chosen) return std::nullopt;
  std::vector<std::string> paths, ofKind, other;
  for (const QString& path : *chosen) {
    paths.push_back(Bytes(path));
    (CategoryOfFile(paths.back()) == categoryKind ? ofKind : other).push_back(paths.back());
  }
  if (other.empty()) return paths;
  // A header picked with the sources is no C source unless the user says so.
  const QString kindName = Local(FileKindName(categoryKind)) + "s";
  const bool all = m_dialogs.AskYesNo(
      this, tr("Add files"),
      tr("%1 of the files chosen %2 not %3:\n%4\n\nAdd them as %3 all the same?")
          .arg(other.size() == 1 ? tr("1") : QString::number(other.size()), other.size() == 1 ? tr("is") : tr("are"),
               kindName, NameList(other)));
  if (!all) {
    statusBar()->showMessage(tr("Left out %1 not %2").arg(Plural(other.size(), nkEmpty), kindName));
    return ofKind;
  }
  return paths;
}

void MainForm::AddSources(NodeKind categoryKind) {
  const auto paths = ChooseFiles(categoryKind);
  if (!paths) return;
  const int before = ItemCount(categoryKind);
  ReportRefused(m_ws.AddSources(categoryKind, *paths));
  SelectAdded(categoryKind, before);
}

void MainForm::AddCsourceClick() { AddSources(nkCSources); }

void MainForm::AddASMsource1Click() { AddSources(nkAssmSources); }

void MainForm::AddbinarytoprojectItemClick() {
  const auto paths = ChooseFiles(nkBinaries);
  if (!paths) return;
  const int before = ItemCount(nkBinaries);
  ReportRefused(m_ws.AddBinaries(*paths));
  SelectAdded(nkBinaries, before);
}

void MainForm::AddFolderClick() {
  const TreeNode* selected = m_ws.Tree().Selected();
  std::optional<NodeKind> kind;
  if (selected && NodeMenuOffers(NodeCommand::AddFolder, selected)) kind = selected->Kind();
  const QString title = kind ? tr("Add folder: %1").arg(Local(CategoryTitle(*kind))) : tr("Add folder");
  const auto choice = m_dialogs.ChooseFolder(this, title, QStringLiteral("*"));
  if (!choice) return;
  const std::string folder = Bytes(choice->folder);
  KindListing listing = FilesOfKindBelow(folder, kind, Bytes(choice->pattern.trimmed() == "*" ? QString() : choice->pattern.trimmed()));
  for (const std::string& problem : listing.problems) m_outputPane->AppendNote(Local("warning: " + problem), false);
  // Only what is new is counted and added: a folder added again adds nothing twice.
  std::vector<std::pair<NodeKind, std::vector<std::string>>> toAdd;
  QStringList counts;
  for (auto& [category, files] : listing.files) {
    std::vector<std::string> fresh = m_ws.NotListed(category, files);
    if (fresh.empty()) continue;
    counts << Plural(fresh.size(), category);
    toAdd.emplace_back(category, std::move(fresh));
  }
  const QString shownFolder = Local(m_ws.StoredPath(IncludeTrailingDelimiter(folder)));
  if (toAdd.empty()) {
    statusBar()->showMessage(tr("No new files to add from %1").arg(shownFolder));
    return;
  }
  if (!m_dialogs.AskYesNo(this, title, tr("Add %1 from %2?").arg(counts.join(", "), shownFolder))) return;
  std::vector<std::string> refused;
  NodeKind lastCategory = nkEmpty;
  int lastBefore = 0;
  for (const auto& [category, files] : toAdd) {
    lastCategory = category;
    lastBefore = ItemCount(category);
    const Workspace::AddOutcome outcome = m_ws.AddNewFiles(category, files);
    refused.insert(refused.end(), outcome.refused.begin(), outcome.refused.end());
  }
  SelectAdded(lastCategory, lastBefore);
  ReportRefused(refused);
  statusBar()->showMessage(tr("Added %1 from %2").arg(counts.join(", "), shownFolder));
}

void MainForm::ExcludeFromBuildClick() {
  const std::size_t changed = m_ws.SetExcluded(SelectedNodes(), true);
  statusBar()->showMessage(tr("%n file(s) excluded from the build", nullptr, static_cast<int>(changed)));
}

void MainForm::IncludeInBuildClick() {
  const std::size_t changed = m_ws.SetExcluded(SelectedNodes(), false);
  statusBar()->showMessage(tr("%n file(s) back in the build", nullptr, static_cast<int>(changed)));
}

std::vector<TreeNode*> MainForm::SelectedNodes() const {
  std::vector<std::pair<int, TreeNode*>> picked;
  for (const QModelIndex& index : m_tree->selectionModel()->selectedRows()) {
    if (TreeNode* node = ProjectTreeModel::NodeOf(index)) picked.emplace_back(m_ws.Tree().AbsoluteIndex(node), node);
  }
  // One node or none picked: the panel's node, as every single-node command takes it. Of
  // several, only those picked: a node Ctrl-clicked out of the selection stays current but is left alone.
  if (picked.size() <= 1) {
    TreeNode* current = m_ws.Tree().Selected();
    return current ? std::vector<TreeNode*>{current} : std::vector<TreeNode*>{};
  }
  std::sort(picked.begin(), picked.end());
  std::vector<TreeNode*> nodes;
  nodes.reserve(picked.size());
  for (const auto& [index, node] : picked) nodes.push_back(node);
  return nodes;
}

void MainForm::CreateProcFileClick() {
  // The status bar says what happened; a file that cannot be written at all
  // gets the error box as every other file the window writes.
  const ProcessFileResult result = CreateProjectProcessFile(m_ws, MissingObjects::kLeaveOut);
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

void MainForm::ArrangeTree() {
  m_model->SetArrangement(m_ws.TreeGroupByFolder, m_ws.TreeSortByName);
  // The categories stay open as they were before the view changed.
  m_tree->expandToDepth(1);
}

void MainForm::RunItemClick() {
  if (m_runMenu) m_runMenu->UpdateEnabled();  // null while the menus are built
  if (auto* keepGoing = findChild<QAction*>("KeepGoing")) keepGoing->setChecked(m_ws.Tools.KeepGoing);
}

void MainForm::ShowBuildProgress(int ended, int total) {
  const bool building = total >= 0 && m_runCommands->Building();
  // The menus follow only a build's start and end, not each step of it.
  const bool started = building && m_buildProgress->isHidden();
  m_buildProgress->setVisible(building);
  m_stopBuildButton->setVisible(building);
  if (building) {
    // A new value repaints the bar at once, and with it much of the window:
    // painted with the window's next paint instead.
    m_buildProgress->setUpdatesEnabled(false);
    m_buildProgress->setRange(0, std::max(total, 1));
    m_buildProgress->setValue(total == 0 ? 1 : ended);
    m_buildProgress->setUpdatesEnabled(true);
  }
  if (started || !building) RunItemClick();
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
  // A build's results are shown with the rest of the project once it ends,
  // by BuildEnded's handlers, also when this tick is what ended it.
  const bool building = m_runCommands->Building();
  try {
    const PollResult result = m_runCommands->Tick();
    refused = result.refused;
    if (result.treeChanged && !building) {
      RefreshViews();
      RecheckDisk();
    }
  } catch (const VornelError& e) {
    error = e.what();
  }
  if (!m_holdResults) FinishChange();
  m_commandName.clear();
  // A build shows the count with its other views, a few times a second.
  if (!m_runCommands->Building()) ShowPendingCount();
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
  const bool wrote = SaveProject(m_ws);
  m_history->setClean();
  // Said as it is: a file that held the project already was not written again.
  statusBar()->showMessage(wrote ? tr("Saved %1").arg(Local(m_ws.ProjectFile()))
                                 : tr("%1 holds the project already: nothing to save").arg(Local(m_ws.ProjectFile())));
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
  // What the load finds on disk also gives the marks below, without a second look.
  StatCache looks;
  try {
    m_model->Rebuild([&] { holdsProject = OpenProject(m_ws, path, &looks); });
  } catch (...) {
    ResetHistory(false);
    throw;
  }
  ResetHistory(!m_ws.Modified());
  m_outputPane->ClearIssues();
  ShowIssueCounts();
  ExpandProject();
  m_ws.Tree().Select(m_ws.Tree().Root());
  RefreshViews();  // watches the project's files too
  if (m_imageView->isVisible()) m_imageView->Refresh();
  // The marks the load's looks give (an LLVM file older than its source) follow
  // on the next turn, after the tree's first paint.
  QTimer::singleShot(0, this, [this, looks = std::make_shared<StatCache>(std::move(looks))] {
    if (m_runCommands && m_runCommands->Building()) return;
    for (TreeNode* node : RecheckFileStates(m_ws, looks.get())) m_ws.Tree().Refresh(node);
  });
  PTreeClick();
  QString status = tr("Opened %1").arg(Local(path));
  if (const int missing = m_ws.Tree().CountMissing()) status = Local(MissingFilesText(missing));
  // What could not be read as it stands is kept; the user is told which entries.
  for (const std::string& warning : m_ws.OpenWarnings()) m_outputPane->AppendNote(Local("warning: " + warning), false);
  if (const auto unread = static_cast<int>(m_ws.OpenWarnings().size()))
    status = tr("%n entry(s) of the project file could not be read as they stand and were kept; see Build output", nullptr, unread);
  // Opened all the same, as any file is; but the user should know it was none.
  if (!holdsProject) status = Local(HoldsNoProjectText(path));
  statusBar()->showMessage(status);
}

void MainForm::Files1Click() { m_filesMenu->Update(); }

void MainForm::SettingsItemClick() {
  m_settingsDialog->Load(m_ws);
  if (!m_dialogs.RunModal(*m_settingsDialog)) return;
  m_settingsDialog->Store(m_ws);
  SaveSettingsAfterOk();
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

void MainForm::ShowOutputPane() {
  if (m_outputDock->isHidden()) {
    // The designed layout gives the tree two thirds of the height, the output one.
    if (m_ws.WindowLayout.empty() && !m_outputDock->isFloating()) {
      m_outputDock->show();
      // Once the dock is laid out: sized before, the main window's layout overrides it.
      QTimer::singleShot(0, this, [this] { resizeDocks({m_outputDock}, {std::max(120, height() / 3)}, Qt::Vertical); });
    }
    m_outputDock->show();
  }
  // A floating pane comes to the front, not behind the window.
  if (m_outputDock->isFloating()) m_outputDock->raise();
}

void MainForm::ShowOutputTab(int tab) {
  ShowOutputPane();
  m_outputDock->raise();
  m_outputPane->SetCurrentTab(tab);
  m_outputPane->FocusCurrentTab();
}

void MainForm::EndRunsOnStopSignals() {
  if (m_stopSignals) return;
  m_stopSignals = std::make_unique<StopSignals>();
  const int fd = m_stopSignals->WakeDescriptor();
  const auto end = [this] {
    m_stopSignals->Drain();
    const int signal = StopSignals::Caught();
    if (signal == 0) return;
    statusBar()->showMessage(tr("Ending every run: the program was told to stop"));
    m_runCommands->EndAllRuns(5000);
    emit EndRequested(128 + signal);
  };
  if (fd >= 0) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    notifier->setObjectName("StopSignalNotifier");
    connect(notifier, &QSocketNotifier::activated, this, end);
  } else {
    // No pipe: the signal is seen by polling.
    auto* poll = new QTimer(this);
    poll->setInterval(200);
    connect(poll, &QTimer::timeout, this, end);
    poll->start();
  }
}

void MainForm::CorescollectionClick() {
  m_isetDialog->SetPaths(m_ws.ISetList());
  if (!m_dialogs.RunModal(*m_isetDialog)) return;
  // The open project's sources and objects take their configurations from
  // the new list at once: one step to undo.
  m_commandName = tr("Cores collection");
  m_ws.ISetList() = m_isetDialog->Paths();
  SaveSettingsAfterOk();
  try {
    ScanConfigurations();
  } catch (...) {
    RefreshViews();
    FinishChange();
    m_commandName.clear();
    throw;
  }
  RefreshViews();
  FinishChange();
  m_commandName.clear();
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
  if (m_projectMenu) m_projectMenu->UpdateEnabled();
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
