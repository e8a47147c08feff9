#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace vornel {

class Dialogs;

// "Instruction sets": the ordered collection of instruction-set files.
// Holds nothing between two uses: the caller fills it each time.
class ISetDialog : public QDialog {
  Q_OBJECT

 public:
  ISetDialog(Dialogs& dialogs, QWidget* parent = nullptr);

  void SetPaths(const std::vector<std::string>& paths);
  std::vector<std::string> Paths() const;

  // The button-state rule, run after every command and click.
  void FormShow();
  void ISetAddClick();
  void ISetDeleteClick();
  void ISetUpClick();
  void ISetDownClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Move(int delta);

  Dialogs& m_dialogs;
  QListWidget* m_list;
  QPushButton* m_add;
  QPushButton* m_delete;
  QPushButton* m_up;
  QPushButton* m_down;
};

}  // namespace vornel
