#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vornel {

class Dialogs;
class PathCompleter;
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
  std::vector<PathCompleter*> m_completers;
  QLineEdit* m_clang;
  QLineEdit* m_clangParams;
  QLineEdit* m_clangLauncher;
  QLineEdit* m_llvm2asm;
  QLineEdit* m_llvm2asmParams;
  QLineEdit* m_assm;
  QLineEdit* m_parallelRuns = nullptr;
  QLineEdit* m_runTimeLimit = nullptr;
  QLineEdit* m_editor;
  QLabel* m_file;
  QCheckBox* m_allowMissing;
};

}  // namespace vornel
