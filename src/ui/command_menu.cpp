/*
 * Builds menu actions whose triggers run handlers of the main form, or of its RunCommands, through
 * the form's RunNamedCommand, named after the action's caption. Add and AddRun record each action
 * tied to a NodeCommand in m_ruled. UpdateEnabled then enables each recorded action from
 * CommandApplies, given the workspace, the selected node and whether a build or runs are going,
 * and Action looks one up. Actions added without a command are never touched by UpdateEnabled.
 */
#include "ui/command_menu.h"

#include <QAction>
#include <QMenu>

#include "ui/main_form.h"
#include "ui/run_commands.h"

namespace vornel {

namespace {

// The history's name of a command: its caption without the access letter and the dots.
QString CommandName(const QAction* action) {
  // Example: "&Add folder..." becomes "Add folder"; every '&' is removed, so "&&" leaves no
  // character, and only a trailing "..." is chopped.
  QString shown = action->text().remove(u'&');
  if (shown.endsWith("...")) shown.chop(3);
  return shown;
}

}  // namespace

CommandMenu::CommandMenu(MainForm& form, QMenu* menu) : QObject(&form), m_form(form), m_menu(menu) {}

QAction* CommandMenu::Action(NodeCommand command) const {
  // Linear search in the order of adding; if a command was recorded twice, the first action wins.
  for (const auto& [ruled, action] : m_ruled) {
    if (ruled == command) return action;
  }
  return nullptr;
}

void CommandMenu::UpdateEnabled() {
  const Workspace& ws = m_form.GetWorkspace();
  const TreeNode* node = ws.Tree().Selected();
  const CommandContext context{.building = m_form.Runs().Building(), .runsGoing = m_form.Runs().RunsGoing()};
  for (const auto& [command, action] : m_ruled) action->setEnabled(CommandApplies(command, ws, node, context));
}

QAction* CommandMenu::NewAction(const char* name, const char* caption, const QKeySequence& shortcut) {
  // Without a menu the action is parented to this object, so it lives as long as the CommandMenu
  // and appears only where another menu adds it.
  QAction* action = m_menu ? m_menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  return action;
}

QAction* CommandMenu::Add(const char* name, const char* caption, Handler handler, const QKeySequence& shortcut) {
  QAction* action = NewAction(name, caption, shortcut);
  MainForm* form = &m_form;
  connect(action, &QAction::triggered, this,
          [form, handler, action] { form->RunNamedCommand(CommandName(action), [form, handler] { (form->*handler)(); }); });
  return action;
}

QAction* CommandMenu::Add(NodeCommand command, const char* name, const char* caption, Handler handler,
                          const QKeySequence& shortcut) {
  QAction* action = Add(name, caption, handler, shortcut);
  m_ruled.emplace_back(command, action);
  return action;
}

QAction* CommandMenu::AddRun(NodeCommand command, const char* name, const char* caption,
                             void (RunCommands::*handler)(), const QKeySequence& shortcut) {
  QAction* action = NewAction(name, caption, shortcut);
  MainForm* form = &m_form;
  // The runs object is read in the slot itself: with it captured by a nested
  // lambda, the sanitizer build's vptr check reported a bad object.
  connect(action, &QAction::triggered, this, [form, handler, action] {
    RunCommands* runs = &form->Runs();
    form->RunNamedCommand(CommandName(action), [runs, handler] { (runs->*handler)(); });
  });
  m_ruled.emplace_back(command, action);
  return action;
}

}  // namespace vornel
