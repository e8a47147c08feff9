/*
 * Builds the Help menu's two commands; neither is tied to a NodeCommand, so UpdateEnabled never
 * changes them.
 */
#include "ui/help_menu.h"

#include <QMenu>
#include <QMenuBar>

#include "ui/main_form.h"

namespace vornel {

HelpMenu::HelpMenu(MainForm& form, QMenuBar* bar) : CommandMenu(form, bar->addMenu(MainForm::tr("&Help"))) {
  m_menu->setObjectName("HelpItem");
  Add("GettingStarted", "&Getting started", &MainForm::GettingStartedClick, QKeySequence::HelpContents);
  Add("About", "&About Vornel Manager", &MainForm::AboutClick);
}

}  // namespace vornel
