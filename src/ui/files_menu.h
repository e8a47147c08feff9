#pragma once

#include "ui/command_menu.h"

class QMenuBar;

namespace vornel {

// "Files": create, open and save the project, the recent projects, exit.
class FilesMenu : public CommandMenu {
 public:
  FilesMenu(MainForm& form, QMenuBar* bar);
  // The enabled states and the list of recent projects, as the menu opens.
  void Update();

 private:
  QMenu* m_lastProjects = nullptr;
};

}  // namespace vornel
