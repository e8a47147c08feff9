/*
 * Builds the "Settings" menu: two items that call MainForm's cores-collection and settings
 * handlers, the latter on the platform's Preferences shortcut.
 */
#include "ui/settings_menu.h"

#include <QMenu>
#include <QMenuBar>

#include "ui/main_form.h"

namespace vornel {

SettingsMenu::SettingsMenu(MainForm& form, QMenuBar* bar) : CommandMenu(form, bar->addMenu(MainForm::tr("&Settings"))) {
  m_menu->setObjectName("Settings1");
  Add("Corescollection", "&Cores collection", &MainForm::CorescollectionClick);
  Add("SettingsItem", "&Settings", &MainForm::SettingsItemClick, QKeySequence::Preferences);
}

}  // namespace vornel
