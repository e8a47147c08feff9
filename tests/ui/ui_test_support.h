#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "ui/dialogs.h"

class QWidget;

// Dialog answers queued by a test before it triggers a command. A question
// without a queued answer is recorded as unexpected and answered with Cancel/No.
class ScriptedDialogs : public vornel::Dialogs {
 public:
  std::deque<std::optional<QString>> saveNames;
  std::deque<std::optional<QStringList>> openNames;
  std::deque<std::optional<QString>> openName;
  std::deque<bool> yesNo;
  // Each runs in place of one modal dialog: acts on it, returns true for OK.
  std::deque<std::function<bool(QDialog&)>> modal;
  QStringList errors;      // texts of the error boxes shown
  // Runs while an error box is "open", as events would.
  std::function<void()> whileErrorShown;
  QStringList questions;   // "caption|text" of each Yes/No question
  QStringList unexpected;  // questions asked without a queued answer

  std::optional<QString> SaveFileName(QWidget*) override;
  std::optional<QStringList> OpenFileNames(QWidget*) override;
  std::optional<QString> OpenFileName(QWidget*, const QString& title) override;
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override;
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
