#pragma once

#include <vector>

#include "ui/command_menu.h"

class QTreeView;

namespace vornel {

class TreeNode;

// A node's context menu: the commands of the other menus that act on the
// node, and its own (open in editor, copy path, open folder). Shift+F10 opens
// it; Enter and a double click open a source.
class TreeContextMenu : public CommandMenu {
 public:
  // others: the menus whose actions it offers.
  TreeContextMenu(MainForm& form, QTreeView* tree, std::vector<const CommandMenu*> others);
  // A new menu for the node, deleted when closed; empty for no node.
  QMenu* NodeMenu(const TreeNode* node);

 private:
  QAction* Find(NodeCommand command) const;

  std::vector<const CommandMenu*> m_others;
};

}  // namespace vornel
