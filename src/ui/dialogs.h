#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace vornel {

// Every question the window asks the user goes through this interface, so
// tests can queue the answers before they trigger a command.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The save dialog of "Create new project": no filter, the typed name is not validated.
  virtual std::optional<QString> SaveFileName(QWidget* parent) = 0;
  // The open dialog: several files; filter as QFileDialog takes it
  // ("C sources (*.c);;All files (*)"), empty for none.
  virtual std::optional<QStringList> OpenFileNames(QWidget* parent, const QString& filter) = 0;
  // "Add folder...": a folder and the pattern its files must match.
  struct FolderChoice {
    QString folder;
    QString pattern;
  };
  virtual std::optional<FolderChoice> ChooseFolder(QWidget* parent, const QString& title, const QString& pattern) = 0;
  // One file; a typed name of a file that does not exist is accepted.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& title) = 0;
  // Yes (true) or No.
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Yes, No or Cancel; Escape and closing the box are Cancel.
  enum class Answer { Yes, No, Cancel };
  virtual Answer AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) = 0;
  // The standard error box: the application's title, an error icon, OK.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // Shows one of our own modal dialogs; true when it ends with OK.
  virtual bool RunModal(QDialog& dialog) = 0;

  // Where the file dialogs open: the project folder, not the folder the program was started from.
  void SetStartFolder(const QString& folder) { m_startFolder = folder; }
  const QString& StartFolder() const { return m_startFolder; }

 private:
  QString m_startFolder;
};

// The real dialogs of the toolkit.
class QtDialogs : public Dialogs {
 public:
  std::optional<QString> SaveFileName(QWidget* parent) override;
  std::optional<QStringList> OpenFileNames(QWidget* parent, const QString& filter) override;
  std::optional<FolderChoice> ChooseFolder(QWidget* parent, const QString& title, const QString& pattern) override;
  std::optional<QString> OpenFileName(QWidget* parent, const QString& title) override;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
  Answer AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  bool RunModal(QDialog& dialog) override;
};

// The application's title, the caption of the error box.
inline const char* const kAppTitle = "Vornel Manager";

}  // namespace vornel
