#pragma once

#include "ui/command_menu.h"

class QMenuBar;
class QTreeView;

namespace vornel {

// "Project": the Add commands, the process file, the build options, and
// remove and rename of the selected node (Delete and F2 in the tree).
class ProjectMenu : public CommandMenu {
 public:
  ProjectMenu(MainForm& form, QMenuBar* bar, QTreeView* tree);
};

}  // namespace vornel
