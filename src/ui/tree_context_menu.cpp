/*
 * Builds a new context menu on each request from the actions it owns and those of the other
 * command menus, choosing each one by node kind (NodeMenuOffers) and by current state
 * (CommandApplies). For several selected nodes it offers only the exclude, include and remove
 * commands that fit every one of them. For one node it lists the add and compile commands, then
 * the edit commands, then the file commands. The constructor also binds Shift+F10 and item
 * activation on the tree.
 */
#include "ui/tree_context_menu.h"

#include <QAction>
#include <algorithm>
#include <QMenu>
#include <QTreeView>

#include "ui/main_form.h"
#include "ui/project_tree_model.h"

namespace vornel {

TreeContextMenu::TreeContextMenu(MainForm& form, QTreeView* tree, std::vector<const CommandMenu*> others)
    : CommandMenu(form, nullptr), m_others(std::move(others)) {
  // The keyboard's way to the context menu, as on other desktops.
  auto* nodeMenu = new QAction(MainForm::tr("Node menu"), tree);
  nodeMenu->setObjectName("NodeMenuKey");
  nodeMenu->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  // WidgetShortcut limits Shift+F10 to when the tree itself has focus.
  nodeMenu->setShortcutContext(Qt::WidgetShortcut);
  connect(nodeMenu, &QAction::triggered, &form, &MainForm::ShowCurrentNodeMenu);
  tree->addAction(nodeMenu);
  Add(NodeCommand::CopyPath, "CopyPath", "&Copy path", &MainForm::CopyPathClick);
  Add(NodeCommand::OpenFolder, "OpenFolder", "Open containing &folder", &MainForm::OpenFolderClick);
  Add(NodeCommand::OpenInEditor, "OpenInEditor", "Open in &editor", &MainForm::OpenInEditorClick);
  // Enter and a double click open a source; on a category a double click still expands it.
  MainForm* window = &form;
  connect(tree, &QAbstractItemView::activated, this, [window](const QModelIndex& index) {
    if (CommandApplies(NodeCommand::OpenInEditor, window->GetWorkspace(), ProjectTreeModel::NodeOf(index))) {
      // The command runs with an empty name; activating a node to which OpenInEditor does not
      // apply, such as a category, is left to the view.
      window->RunNamedCommand(QString(), [window] { window->OpenInEditorClick(); });
    }
  });
}

QAction* TreeContextMenu::Find(NodeCommand command) const {
  // The menu's own actions are searched first, then the other menus in the order given to the
  // constructor; the result is null when none has the command.
  if (QAction* own = Action(command)) return own;
  for (const CommandMenu* other : m_others) {
    if (QAction* action = other->Action(command)) return action;
  }
  return nullptr;
}

QMenu* TreeContextMenu::NodeMenu(const TreeNode* node) {
  auto* menu = new QMenu(&m_form);
  menu->setObjectName("NodeMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // With no node the menu stays empty, and ShowTreeMenu deletes it.
  if (!node) return menu;
  m_form.ProjectItemClick();
  m_form.RunItemClick();
  const std::vector<TreeNode*> selected = m_form.SelectedNodes();
  if (selected.size() > 1) {
    // Several nodes: what applies to every one of them.
    const Workspace& ws = m_form.GetWorkspace();
    for (NodeCommand command : {NodeCommand::ExcludeFromBuild, NodeCommand::IncludeInBuild, NodeCommand::Remove}) {
      const bool all = std::all_of(selected.begin(), selected.end(), [&](const TreeNode* n) {
        return NodeMenuOffers(command, n) && CommandApplies(command, ws, n);
      });
      // A command that no menu has, or that fails for any selected node, is left out.
      if (QAction* action = Find(command); action && all) menu->addAction(action);
    }
    return menu;
  }
  // A source offers its compile command, a category its own Add command, the root Save.
  for (NodeCommand command : {NodeCommand::ClangCompileSelected, NodeCommand::AssemblerCompileSelected,
                              NodeCommand::AddCSource, NodeCommand::AddAssmSource, NodeCommand::AddExport,
                              NodeCommand::AddImport, NodeCommand::AddBinary, NodeCommand::AddFolder,
                              NodeCommand::SaveProject}) {
    QAction* action = Find(command);
    // Only NodeMenuOffers is consulted for these; CommandApplies is not.
    if (action && NodeMenuOffers(command, node)) menu->addAction(action);
  }
  if (!menu->isEmpty()) menu->addSeparator();
  const Workspace& ws = m_form.GetWorkspace();
  const auto offered = [&](NodeCommand command) {
    return NodeMenuOffers(command, node) && CommandApplies(command, ws, node);
  };
  for (NodeCommand command :
       {NodeCommand::ExcludeFromBuild, NodeCommand::IncludeInBuild, NodeCommand::Remove, NodeCommand::Rename}) {
    if (offered(command)) menu->addAction(Find(command));
  }
  // The file group appears only when CopyPath is offered, and OpenFolder comes with it without a
  // check of its own.
  if (offered(NodeCommand::CopyPath)) {
    menu->addSeparator();
    if (offered(NodeCommand::OpenInEditor)) menu->addAction(Find(NodeCommand::OpenInEditor));
    menu->addAction(Find(NodeCommand::CopyPath));
    menu->addAction(Find(NodeCommand::OpenFolder));
  }
  return menu;
}

}  // namespace vornel
