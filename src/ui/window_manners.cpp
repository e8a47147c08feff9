// The main window's title, its place on the screen and the Help menu.
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

#include "ui/dialogs.h"
#include "ui/help_dialogs.h"
#include "ui/main_form.h"
#include "ui/screen_bounds.h"
#include "ui/widget_text.h"

namespace vornel {

void MainForm::UpdateTitle() {
  const TreeNode* root = m_ws.Tree().Root();
  const QString app = QString::fromUtf8(kAppTitle);
  if (!root) {
    setWindowTitle(app);
    return;
  }
  setWindowTitle(Local(root->Text()) + (m_ws.Modified() ? "*" : "") + " - " + app);
}

void MainForm::ClampToScreen() { setGeometry(BoundsOnScreen(geometry())); }

void MainForm::BuildHelpMenu() {
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName("HelpItem");
  AddCommand(help, "GettingStarted", "&Getting started", &MainForm::GettingStartedClick, QKeySequence::HelpContents);
  AddCommand(help, "About", "&About Vornel Manager", &MainForm::AboutClick);
}

void MainForm::GettingStartedClick() {
  std::unique_ptr<QDialog> dialog(NewGettingStartedDialog(this));
  m_dialogs.RunModal(*dialog);
}

void MainForm::AboutClick() {
  std::unique_ptr<QDialog> dialog(NewAboutDialog(this));
  m_dialogs.RunModal(*dialog);
}

}  // namespace vornel
