#pragma once

#include <QKeySequence>
#include <QObject>
#include <utility>
#include <vector>

#include "project/command_rules.h"

class QAction;
class QMenu;

namespace vornel {

class MainForm;
class RunCommands;

// One menu of the window. Its actions run the window's handlers as named
// commands; an action tied to a command of the rules table is enabled where
// the table says the command applies.
class CommandMenu : public QObject {
 public:
  // menu: where the actions go; null for actions that other menus show.
  CommandMenu(MainForm& form, QMenu* menu);

  QMenu* Menu() const { return m_menu; }
  // The action of a command of the table; null when this menu has none.
  QAction* Action(NodeCommand command) const;
  // Enables each action of the table as it applies to the selected node now.
  void UpdateEnabled();

 protected:
  using Handler = void (MainForm::*)();
  QAction* Add(const char* name, const char* caption, Handler handler, const QKeySequence& shortcut = {});
  QAction* Add(NodeCommand command, const char* name, const char* caption, Handler handler,
               const QKeySequence& shortcut = {});
  QAction* AddRun(NodeCommand command, const char* name, const char* caption, void (RunCommands::*handler)(),
                  const QKeySequence& shortcut = {});

  MainForm& m_form;
  QMenu* m_menu;

 private:
  QAction* NewAction(const char* name, const char* caption, const QKeySequence& shortcut);

  std::vector<std::pair<NodeCommand, QAction*>> m_ruled;
};

}  // namespace vornel
