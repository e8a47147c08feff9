/*
 * Builds the "Run" menu: each compile, build, stop and clean item is tied by AddRun to its
 * NodeCommand and a RunCommands slot, followed by a checkable "Keep going" item, the output dock's
 * own show/hide action and two items that pick a tab of the output pane. "Keep going" writes
 * straight into the workspace's tool settings. Each time the menu is about to open,
 * MainForm::RunItemClick runs.
 */
#include "ui/run_menu.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

#include "ui/main_form.h"
#include "project/workspace.h"
#include "ui/run_commands.h"

namespace vornel {

RunMenu::RunMenu(MainForm& form, QMenuBar* bar, QDockWidget* outputDock)
    : CommandMenu(form, bar->addMenu(MainForm::tr("&Run"))) {
  m_menu->setObjectName("RunItem");
  AddRun(NodeCommand::ClangCompileSelected, "CLangcompileselected", "CLang compile &selected",
         &RunCommands::CLangcompileselectedClick);
  AddRun(NodeCommand::ClangCompileAll, "CLangcompileall", "CLang compile &all", &RunCommands::CLangcompileallClick);
  AddRun(NodeCommand::AssemblerCompileSelected, "Assemblercompileselected", "Assem&bler compile selected",
         &RunCommands::AssemblercompileselectedClick);
  AddRun(NodeCommand::AssemblerCompileAll, "Assemblercompileall", "Assembler compile a&ll",
         &RunCommands::AssemblercompileallClick);
  AddRun(NodeCommand::ConvertSelected, "Convertselected", "Con&vert selected", &RunCommands::ConvertselectedClick);
  m_menu->addSeparator()->setObjectName("N3");
  AddRun(NodeCommand::CompileCurrent, "CompileCurrent", "&Compile", &RunCommands::CompileCurrentClick,
         QKeySequence(Qt::Key_F7));
  AddRun(NodeCommand::BuildAll, "Buildall", "B&uild all", &RunCommands::BuildallClick,
         QKeySequence(Qt::CTRL | Qt::Key_B));
  AddRun(NodeCommand::RebuildAll, "Rebuildall", "&Rebuild all", &RunCommands::RebuildallClick);
  AddRun(NodeCommand::StopBuild, "Stopbuild", "S&top build", &RunCommands::StopbuildClick);
  AddRun(NodeCommand::Clean, "Clean", "Clea&n", &RunCommands::CleanClick);
  // Stop build starts disabled, as nothing runs while the menu is being built.
  Action(NodeCommand::StopBuild)->setEnabled(false);
  // As vornel's --keep-going; kept in the settings file.
  QAction* keepGoing = m_menu->addAction(MainForm::tr("&Keep going"));
  keepGoing->setObjectName("KeepGoing");
  keepGoing->setCheckable(true);
  keepGoing->setToolTip(MainForm::tr("A build goes on past a failed run and starts every run it can"));
  // Each toggle sets Tools.KeepGoing at once; the form is captured by reference, and the
  // connection ends with the form as its context object.
  connect(keepGoing, &QAction::toggled, &form, [&form](bool on) { form.GetWorkspace().Tools.KeepGoing = on; });
  m_menu->addSeparator()->setObjectName("N4");
  // The dock's own toggle action, so its check mark follows the dock's visibility both ways; only
  // its name, text and shortcut change here.
  QAction* showOutput = outputDock->toggleViewAction();
  showOutput->setObjectName("BuildOutputToggle");
  showOutput->setText(MainForm::tr("Build &output"));
  showOutput->setShortcut(QKeySequence(Qt::ALT | Qt::Key_0));
  m_menu->addAction(showOutput);
  // Qt Creator's keys for its Issues and Compile Output panes.
  QAction* issues = m_menu->addAction(MainForm::tr("Show Issu&es"));
  issues->setObjectName("ShowIssues");
  issues->setShortcut(QKeySequence(Qt::ALT | Qt::Key_1));
  // The argument is the output pane's tab index: 1 for Issues here, 0 for Output below.
  connect(issues, &QAction::triggered, &form, [&form] { form.ShowOutputTab(1); });
  QAction* output = m_menu->addAction(MainForm::tr("Show Out&put"));
  output->setObjectName("ShowOutput");
  output->setShortcut(QKeySequence(Qt::ALT | Qt::Key_4));
  connect(output, &QAction::triggered, &form, [&form] { form.ShowOutputTab(0); });
  // Add, unlike AddRun, ties the item to a MainForm method rather than to RunCommands.
  Add("ProcessImage", "Process &image", &MainForm::ProcessImageClick);
  connect(m_menu, &QMenu::aboutToShow, &form, &MainForm::RunItemClick);
}

}  // namespace vornel
