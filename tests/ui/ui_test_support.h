#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/project_tree.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

class QComboBox;
class QWidget;

namespace vornel {
class ProjectTreeModel;
}

// Dialog answers queued by a test before it triggers a command. A question
// without a queued answer is recorded as unexpected and answered with Cancel/No.
class ScriptedDialogs : public vornel::Dialogs {
 public:
  std::deque<std::optional<QString>> saveNames;
  std::deque<std::optional<QStringList>> openNames;
  QStringList openFilters;  // the filter of each open dialog shown
  // Answers to "Add folder..."; each is given the pattern the dialog proposed.
  std::deque<std::function<std::optional<FolderChoice>(const QString& pattern)>> folders;
  std::deque<std::optional<QString>> openName;
  std::deque<bool> yesNo;
  // Answers to Yes/No/Cancel questions; without one, the next yesNo answer
  // stands for Yes or No.
  std::deque<Answer> yesNoCancel;
  // Each runs in place of one modal dialog: acts on it, returns true for OK.
  std::deque<std::function<bool(QDialog&)>> modal;
  QStringList errors;      // texts of the error boxes shown
  // Runs while an error box is "open", as events would.
  std::function<void()> whileErrorShown;
  QStringList questions;   // "caption|text" of each Yes/No question
  QStringList unexpected;  // questions asked without a queued answer

  std::optional<QString> SaveFileName(QWidget*) override;
  std::optional<QStringList> OpenFileNames(QWidget*, const QString& filter) override;
  std::optional<FolderChoice> ChooseFolder(QWidget*, const QString& title, const QString& pattern) override;
  std::optional<QString> OpenFileName(QWidget*, const QString& title) override;
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override;
  Answer AskYesNoCancel(QWidget*, const QString& caption, const QString& text) override;
  void ShowError(QWidget*, const QString& text) override;
  bool RunModal(QDialog& dialog) override;
};

// Opens the menus holding the named action (so their states are computed as
// a user would see them), then triggers it. False when the action is missing
// or disabled.
[[nodiscard]] bool TriggerAction(QWidget* window, const QString& name);

// The enabled state of a named action after its menu has been opened; false
// when there is no such action.
[[nodiscard]] bool ActionEnabled(QWidget* window, const QString& name);

// The texts of a combo box's items.
QStringList ComboItems(const QComboBox* box);

// The shared frame of the window tests: a temporary folder, scripted dialogs
// and a window without a settings file.
// A test class that needs more before each test declares init() and cleanup()
// of its own and calls StartWindow() and FinishWindow() from them.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { StartWindow(); }
  void cleanup() { FinishWindow(); }

 protected:
  // Before and after each test; FinishWindow fails the test when a question
  // was asked that the test did not answer.
  void StartWindow();
  void FinishWindow();
  // StartWindow, with the tools started through launcher and a new project
  // "demo" in its own folder whose compiler is /usr/bin/clang.
  void StartWindowWithTools(vornel::ToolLauncher& launcher);

  // Writes a file under the temporary folder, making its folders.
  QString Write(const QString& name, const QByteArray& bytes);
  vornel::Workspace& Ws() { return m_form->GetWorkspace(); }
  vornel::TreeNode* Category(vornel::NodeKind kind);
  // The texts of a category's children, in order.
  std::vector<std::string> Texts(vornel::NodeKind kind);
  vornel::ProjectTreeModel* Model();
  // Shows the widget and waits until it is the active window, as key presses need.
  void ShowActive(QWidget* widget);
  // Selects a node as a click in the tree does.
  void Click(const vornel::TreeNode* node);
  // A user's pick of an item in a named combo box.
  void Pick(const char* name, int index);
  // "Create new project" for name in the temporary folder; the save offer is
  // answered No, the folder question with createFolder. Checks that it has the
  // output folder "out", then clears it.
  void CreateProject(const QString& name, bool createFolder);

  template <typename T = QWidget>
  T* Find(const char* name) {
    auto* widget = m_form->findChild<T*>(name);
    if (!widget) qFatal("no widget %s", name);
    return widget;
  }

  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<ScriptedDialogs> m_dialogs;
  std::unique_ptr<vornel::MainForm> m_form;
};
