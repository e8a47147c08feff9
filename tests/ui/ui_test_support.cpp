/*
 * Implements the scripted dialogs and the window fixture shared by the UI tests. Each dialog call
 * is answered by popping the front of a queue that the test filled before triggering a command.
 * When a queue is empty, the call adds a line to unexpected and gives a negative answer, and
 * FinishWindow fails the test if any such line exists. WindowTest builds the temporary folder, the
 * dialogs and the main form in that order. The form is given the dialogs by reference, so teardown
 * destroys it first.
 */
#include "ui_test_support.h"

#include "project/workspace.h"
#include "ui/project_tree_model.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace {

// GCC 12 takes the moved-from optional's Qt payload for uninitialised once
// optimising (its bug 80635); the code reads only engaged values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Pops the next scripted answer. A queued answer may itself be nullopt, standing for a cancelled
// dialog, so an empty queue is told apart from it only through the unexpected list.
template <typename T>
std::optional<T> Next(std::deque<std::optional<T>>& queue, QStringList& unexpected, const QString& what) {
  if (queue.empty()) {
    unexpected << what;
    return std::nullopt;
  }
  // Moved out before pop_front, because popping destroys the front element.
  std::optional<T> answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Emitting aboutToShow on every menu that holds the action lets the slots that recompute enabled
// states run first, as opening the menu would. A missing action gives nullptr.
QAction* PreparedAction(QWidget* window, const QString& name) {
  auto* action = window->findChild<QAction*>(name);
  if (!action) return nullptr;
  for (QObject* owner : action->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) emit menu->aboutToShow();
  }
  return action;
}

}  // namespace

std::optional<QString> ScriptedDialogs::SaveFileName(QWidget*) { return Next(saveNames, unexpected, "save dialog"); }

std::optional<QStringList> ScriptedDialogs::OpenFileNames(QWidget*, const QString& filter) {
  openFilters << filter;
  return Next(openNames, unexpected, "open dialog");
}

// Each entry is a function rather than a value, called with the proposed pattern so the test can
// check it or build its choice from it. An empty queue records the dialog's title.
std::optional<vornel::Dialogs::FolderChoice> ScriptedDialogs::ChooseFolder(QWidget*, const QString& title,
                                                                           const QString& pattern) {
  if (folders.empty()) {
    unexpected << "folder dialog " + title;
    return std::nullopt;
  }
  auto answer = std::move(folders.front());
  folders.pop_front();
  return answer(pattern);
}

std::optional<QString> ScriptedDialogs::OpenFileName(QWidget*, const QString& title) {
  return Next(openName, unexpected, "open dialog " + title);
}

// The question is logged in questions before the queue is checked, so an unanswered one appears
// there too. An empty queue answers false.
bool ScriptedDialogs::AskYesNo(QWidget*, const QString& caption, const QString& text) {
  questions << caption + "|" + text;
  if (yesNo.empty()) {
    unexpected << "question " + text;
    return false;
  }
  const bool answer = yesNo.front();
  yesNo.pop_front();
  return answer;
}

// With no three-way answer queued, this defers to AskYesNo, which logs the question; otherwise it
// is logged here, so each question is logged once. Cancel comes only from an explicitly queued
// answer.
vornel::Dialogs::Answer ScriptedDialogs::AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
  if (yesNoCancel.empty()) return AskYesNo(parent, caption, text) ? Answer::Yes : Answer::No;
  questions << caption + "|" + text;
  const Answer answer = yesNoCancel.front();
  yesNoCancel.pop_front();
  return answer;
}

// whileErrorShown runs after the text is recorded, letting a test act while the box would still be
// open.
void ScriptedDialogs::ShowError(QWidget*, const QString& text) {
  errors << text;
  if (whileErrorShown) whileErrorShown();
}

// The script is copied and popped before it runs, so the queue has already advanced when the
// script acts on the dialog.
bool ScriptedDialogs::RunModal(QDialog& dialog) {
  if (modal.empty()) {
    unexpected << "dialog " + dialog.objectName();
    return false;
  }
  auto script = modal.front();
  modal.pop_front();
  return script(dialog);
}

bool TriggerAction(QWidget* window, const QString& name) {
  QAction* action = PreparedAction(window, name);
  // A disabled action counts as failure, so a command the menus would grey out fails the test's
  // QVERIFY.
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

bool ActionEnabled(QWidget* window, const QString& name) {
  QAction* action = PreparedAction(window, name);
  return action && action->isEnabled();
}

void WindowTest::StartWindow() {
  m_dir = std::make_unique<QTemporaryDir>();
  m_dialogs = std::make_unique<ScriptedDialogs>();
  m_form = std::make_unique<vornel::MainForm>(*m_dialogs);
}

void WindowTest::StartWindowWithTools(vornel::ToolLauncher& launcher) {
  StartWindow();
  m_form->SetLauncher(launcher);
  CreateProject("demo", true);
  Ws().Tools.CLangPath = "/usr/bin/clang";
}

void WindowTest::FinishWindow() {
  // Copied before the dialogs are destroyed. The check comes last because a failing QVERIFY2
  // returns at once and would otherwise skip the teardown.
  const QStringList unexpected = m_dialogs->unexpected;
  m_form.reset();
  m_dialogs.reset();
  m_dir.reset();
  QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
}

QString WindowTest::Write(const QString& name, const QByteArray& bytes) {
  const QString path = m_dir->filePath(name);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // A short write fails like a failed open, and qFatal ends the whole run.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write fixture");
  return path;
}

vornel::TreeNode* WindowTest::Category(vornel::NodeKind kind) {
  return Ws().Tree().NodeAt(Ws().Tree().FindCategory(kind));
}

std::vector<std::string> WindowTest::Texts(vornel::NodeKind kind) {
  std::vector<std::string> texts;
  const vornel::TreeNode* category = Category(kind);
  for (int i = 0; i < category->ChildCount(); ++i) texts.push_back(category->Child(i)->Text());
  return texts;
}

// The static_cast holds only while the form's tree uses a ProjectTreeModel.
vornel::ProjectTreeModel* WindowTest::Model() { return static_cast<vornel::ProjectTreeModel*>(m_form->Tree()->model()); }

void WindowTest::ShowActive(QWidget* widget) {
  widget->show();
  QApplication::setActiveWindow(widget);
  QVERIFY(QTest::qWaitForWindowActive(widget));
}

void WindowTest::Click(const vornel::TreeNode* node) {
  auto* model = Model();
  // A click shows the node's panel afresh, also when the node was selected already.
  if (m_form->Tree()->currentIndex() == model->IndexOf(node)) m_form->Tree()->setCurrentIndex(QModelIndex());
  m_form->Tree()->setCurrentIndex(model->IndexOf(node));
}

void WindowTest::Pick(const char* name, int index) {
  auto* box = Find<QComboBox>(name);
  QVERIFY(index < box->count());
  box->setCurrentIndex(index);
  // setCurrentIndex does not raise activated, which Qt emits only for a user's choice, so it is
  // emitted by hand. The index is first checked against count.
  emit box->activated(index);
}

void WindowTest::CreateProject(const QString& name, bool createFolder) {
  // With a project already open, the command first offers to save it. That offer is answered No
  // ahead of the save name and the folder question, in the order the command asks them.
  if (Ws().Tree().Count() > 0) m_dialogs->yesNo.push_back(false);
  m_dialogs->saveNames.push_back(m_dir->filePath(name));
  m_dialogs->yesNo.push_back(createFolder);
  QVERIFY(TriggerAction(m_form.get(), "Createproject"));
  // The tests' projects keep their outputs beside the project file, as
  // projects without an output folder do; new ones get "out".
  QCOMPARE(Ws().Options().outputFolder, std::string(vornel::ProjectOptions::kNewProjectOutputFolder));
  // The options are copied, changed and set back whole through SetOptions.
  vornel::ProjectOptions options = Ws().Options();
  options.outputFolder.clear();
  Ws().SetOptions(std::move(options));
}

QStringList ComboItems(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}
