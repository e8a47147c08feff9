#pragma once

#include "ui/command_menu.h"

class QMenuBar;

namespace vornel {

// "Help": getting started and about.
class HelpMenu : public CommandMenu {
 public:
  HelpMenu(MainForm& form, QMenuBar* bar);
};

}  // namespace vornel
