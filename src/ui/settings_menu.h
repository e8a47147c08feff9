#pragma once

#include "ui/command_menu.h"

class QMenuBar;

namespace vornel {

// "Settings": the cores collection and the manager's settings.
class SettingsMenu : public CommandMenu {
 public:
  SettingsMenu(MainForm& form, QMenuBar* bar);
};

}  // namespace vornel
