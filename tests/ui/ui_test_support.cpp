#include "ui_test_support.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace {

template <typename Queue>
auto Next(Queue& queue, QStringList& unexpected, const QString& what) -> typename Queue::value_type {
  if (queue.empty()) {
    unexpected << what;
    return {};
  }
  auto answer = queue.front();
  queue.pop_front();
  return answer;
}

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

std::optional<QStringList> ScriptedDialogs::OpenFileNames(QWidget*) {
  return Next(openNames, unexpected, "open dialog");
}

std::optional<QString> ScriptedDialogs::OpenFileName(QWidget*, const QString& title) {
  return Next(openName, unexpected, "open dialog " + title);
}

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

void ScriptedDialogs::ShowError(QWidget*, const QString& text) {
  errors << text;
  if (whileErrorShown) whileErrorShown();
}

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
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

bool ActionEnabled(QWidget* window, const QString& name) {
  QAction* action = PreparedAction(window, name);
  return action && action->isEnabled();
}
