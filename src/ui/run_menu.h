#pragma once

#include "ui/command_menu.h"

class QDockWidget;
class QMenuBar;

namespace vornel {

// "Run": the compile commands, the build and its stop, the output pane and
// the process image.
class RunMenu : public CommandMenu {
 public:
  RunMenu(MainForm& form, QMenuBar* bar, QDockWidget* outputDock);
};

}  // namespace vornel
