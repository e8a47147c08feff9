#include "ui/settings_dialog.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "project/workspace.h"
#include "ui/dialogs.h"
#include "ui/widget_text.h"

namespace vornel {

SettingsDialog::SettingsDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs) {
  setObjectName("SetForm");
  setWindowTitle(tr("Settings"));
  setWindowFlag(Qt::Tool);
  setModal(true);

  auto* grid = new QGridLayout(this);
  int row = 0;
  // Paths can be typed or pasted, completed from the file system.
  m_files = new QFileSystemModel(this);
  auto addRow = [&](const char* name, const char* caption, bool isPath, const char* buttonName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMinimumWidth(420);
    edit->setClearButtonEnabled(isPath);
    if (isPath) {
      auto* completer = new QCompleter(m_files, edit);
      completer->setCompletionMode(QCompleter::PopupCompletion);
      edit->setCompleter(completer);
    }
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row++, 0, 1, 2);
    grid->addWidget(edit, row, 0);
    if (buttonName) {
      auto* button = new QPushButton(tr("Browse..."), this);
      button->setObjectName(QString::fromUtf8(buttonName));
      button->setAutoDefault(false);
      grid->addWidget(button, row, 1);
      connect(button, &QPushButton::clicked, this, [this, edit] { Browse(edit); });
    }
    ++row;
    return edit;
  };
  m_clang = addRow("CLangEdit", "CLang path:", true, "CLangBtn");
  m_clangParams = addRow("CLangParamsEdit", "CLang command line options", false, nullptr);
  // Typed rather than browsed: usually a bare name such as distcc, found in PATH.
  m_clangLauncher = addRow("CLangLauncherEdit", "Compiler launcher (such as distcc; empty for none):", false, nullptr);
  m_llvm2asm = addRow("llvm2asmEdit", "LLVM to ASSM path:", true, "llvm2asmBtn");
  m_assm = addRow("AssmEdit", "Assembler path:", true, "AssmBtn");
  m_editor = addRow("EditorEdit", "Editor command (%f: the file, %l: the line; empty: the desktop's default)", false,
                    nullptr);

  m_allowMissing = new QCheckBox(tr("Build all writes the process file even when objects are left out"), this);
  m_allowMissing->setObjectName("AllowMissingCheck");
  m_allowMissing->setToolTip(tr("Otherwise an object that cannot be read or could not join fails the build, "
                                "as without --allow-missing on the command line"));
  grid->addWidget(m_allowMissing, row++, 0, 1, 2);

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("BitBtn2");
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("BitBtn1");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, row, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingsDialog::Load(const Workspace& workspace) {
  if (!m_watching) m_files->setRootPath(QString());
  m_watching = true;
  m_clang->setText(Local(workspace.CLangPath));
  m_clangParams->setText(Local(workspace.CLangParams));
  m_clangLauncher->setText(Local(workspace.CLangLauncher));
  m_llvm2asm->setText(Local(workspace.Llvm2AsmPath));
  m_assm->setText(Local(workspace.AssmPath));
  m_editor->setText(Local(workspace.EditorCommand));
  m_allowMissing->setChecked(workspace.AllowMissingObjects);
}

void SettingsDialog::Store(Workspace& workspace) const {
  // A field the user left alone keeps its bytes, whatever the edit shows.
  const auto store = [](const QLineEdit* edit, std::string& setting) {
    if (edit->text() != Local(setting)) setting = Bytes(edit->text());
  };
  store(m_clang, workspace.CLangPath);
  store(m_clangParams, workspace.CLangParams);
  store(m_llvm2asm, workspace.Llvm2AsmPath);
  store(m_assm, workspace.AssmPath);
  store(m_editor, workspace.EditorCommand);
  store(m_clangLauncher, workspace.CLangLauncher);
  workspace.AllowMissingObjects = m_allowMissing->isChecked();
}

void SettingsDialog::Browse(QLineEdit* edit) {
  if (const auto path = m_dialogs.OpenFileName(this, QString())) edit->setText(*path);
}

void SettingsDialog::CLangBtnClick() { Browse(m_clang); }
void SettingsDialog::llvm2asmBtnClick() { Browse(m_llvm2asm); }
void SettingsDialog::AssmBtnClick() { Browse(m_assm); }

}  // namespace vornel
