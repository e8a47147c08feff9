#pragma once

#include <QDialog>

class QFileSystemModel;
class QCheckBox;
class QLineEdit;

namespace vornel {

class Dialogs;
class Workspace;

// "Settings": the tool paths and the compiler options. Holds nothing between
// two uses: Load fills it, Store copies it back on OK.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  SettingsDialog(Dialogs& dialogs, QWidget* parent = nullptr);

  void Load(const Workspace& workspace);
  void Store(Workspace& workspace) const;

  // The three browse buttons: a confirmed file replaces the edit's text.
  void CLangBtnClick();
  void llvm2asmBtnClick();
  void AssmBtnClick();

 private:
  void Browse(QLineEdit* edit);

  Dialogs& m_dialogs;
  // Watches the file system only once the dialog is first used, not from start-up.
  QFileSystemModel* m_files;
  bool m_watching = false;
  QLineEdit* m_clang;
  QLineEdit* m_clangParams;
  QLineEdit* m_clangLauncher;
  QLineEdit* m_llvm2asm;
  QLineEdit* m_assm;
  QLineEdit* m_editor;
  QCheckBox* m_allowMissing;
};

}  // namespace vornel
