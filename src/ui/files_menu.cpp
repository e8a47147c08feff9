/*
 * Builds the Files menu: create, open and save the project, a submenu of recent projects, and
 * exit. Save is tied to NodeCommand::SaveProject, so its enabled state follows the rules;
 * UpdateEnabled leaves the others alone. Opening the menu calls the form's Files1Click, and Update
 * rebuilds the recent list each time it runs.
 */
#include "ui/files_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/main_form.h"
#include "ui/widget_text.h"

namespace vornel {

FilesMenu::FilesMenu(MainForm& form, QMenuBar* bar) : CommandMenu(form, bar->addMenu(MainForm::tr("&Files"))) {
  m_menu->setObjectName("Files1");
  Add("Createproject", "&Create new project", &MainForm::CreateprojectClick, QKeySequence::New);
  Add("Openproject", "&Open project", &MainForm::OpenprojectClick, QKeySequence::Open);
  Add(NodeCommand::SaveProject, "Saveproject", "&Save project", &MainForm::SaveprojectClick, QKeySequence::Save);
  m_lastProjects = m_menu->addMenu(MainForm::tr("&Last projects"));
  m_lastProjects->setObjectName("Lastprojects");
  m_lastProjects->menuAction()->setObjectName("LastprojectsItem");
  m_menu->addSeparator()->setObjectName("N2");
  Add("ExitItem", "E&xit", &MainForm::ExitItemClick, QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(m_menu, &QMenu::aboutToShow, &form, &MainForm::Files1Click);
}

void FilesMenu::Update() {
  UpdateEnabled();
  const Workspace& ws = m_form.GetWorkspace();
  // When recent projects are not offered the submenu is disabled and its old items stay in place.
  const bool offered = CommandApplies(NodeCommand::OpenRecentProject, ws, ws.Tree().Selected());
  m_lastProjects->menuAction()->setEnabled(offered);
  if (!offered) return;
  m_lastProjects->clear();
  int number = 0;
  for (const auto& path : ws.RecentList()) {
    // The first nine are reached by their number; a "&" of the path is shown as written.
    ++number;
    // Example: the third path shows as "&3 path", reached by pressing 3; the tenth and later get
    // no number.
    const QString prefix = number <= 9 ? QString("&%1 ").arg(number) : QString();
    QAction* item = m_lastProjects->addAction(prefix + Local(path).replace(u'&', QStringLiteral("&&")));
    MainForm* form = &m_form;
    connect(item, &QAction::triggered, this,
            [form, path] { form->RunNamedCommand(QString(), [form, path] { form->OpenRecentProject(path); }); });
  }
}

}  // namespace vornel
