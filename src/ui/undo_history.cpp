// Undo and redo for every change to the project. Each change is kept as the
// project's state before and after it (the inverse lives in the core), named
// after the command that made it; typing in one field makes one step.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <QUndoCommand>
#include <QUndoStack>

#include "project/project_state.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"
#include "ui/project_tree_model.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

class ProjectChange : public QUndoCommand {
 public:
  ProjectChange(MainForm& form, ProjectState before, ProjectState after, const QString& name, const QWidget* field)
      : QUndoCommand(name), m_form(form), m_before(std::move(before)), m_after(std::move(after)), m_field(field) {}

  void undo() override { m_form.RestoreProject(m_before); }
  void redo() override {
    // Pushed after it was made: the first redo has nothing to do.
    if (m_done) m_form.RestoreProject(m_after);
    m_done = true;
  }
  // Keystrokes in one field are one step.
  int id() const override { return m_field ? 1 : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* change = static_cast<const ProjectChange*>(other);
    if (change->m_field != m_field) return false;
    m_after = change->m_after;
    return true;
  }

 private:
  MainForm& m_form;
  ProjectState m_before;
  ProjectState m_after;
  const QWidget* m_field;
  bool m_done = false;
};

QString PlainCaption(QString text) {
  text.remove(u'&');
  if (text.endsWith("...")) text.chop(3);
  return text.trimmed().remove(QRegularExpression(":$"));
}

}  // namespace

void MainForm::SetUpHistory() {
  m_history = new QUndoStack(this);
  m_history->setUndoLimit(200);
  m_stable = std::make_unique<ProjectState>(CaptureProjectState(m_ws));
  connect(m_history, &QUndoStack::indexChanged, this, [this] {
    if (m_restoring) return;  // a new history sets the mark itself
    // The unsaved mark follows the stack: back at the saved state it goes.
    m_restoring = true;
    if (m_history->isClean()) m_ws.ClearModified();
    else if (m_history->count() > 0) m_ws.MarkModified();
    m_restoring = false;
  });
}

void MainForm::ResetHistory(bool saved) {
  m_changePending = false;
  m_restoring = true;
  m_history->clear();
  // A project not on disk yet has no state to undo back to.
  if (!saved) m_history->resetClean();
  m_restoring = false;
  *m_stable = CaptureProjectState(m_ws);
}

QString MainForm::FieldChangeName(const QWidget* field) const {
  for (const QWidget* w = field; w && w != this; w = w->parentWidget()) {
    for (QLabel* label : findChildren<QLabel*>()) {
      if (label->buddy() == w) return tr("Edit %1").arg(PlainCaption(label->text()));
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return tr("Edit %1").arg(PlainCaption(button->text()));
  }
  return tr("Change");
}

void MainForm::NoteChange() {
  if (m_restoring || !m_history || !m_ws.Modified() || m_changePending) return;
  m_changePending = true;
  if (!m_commandName.isEmpty()) {
    m_pendingName = m_commandName;
    m_pendingField = nullptr;
  } else {
    // The window's own focus: a change made while another window is active still has its field.
    m_pendingField = focusWidget();
    m_pendingName = FieldChangeName(m_pendingField);
  }
  if (m_inTick && m_runCommands && m_runCommands->Building()) m_holdResults = true;
  // A panel's edit ends when its handler returns; a command calls FinishChange itself.
  QTimer::singleShot(0, this, [this] {
    if (!m_holdResults) FinishChange();
  });
}

void MainForm::FinishChange() {
  if (!m_changePending) return;
  m_changePending = false;
  m_holdResults = false;
  ProjectState now = CaptureProjectState(m_ws, m_stable.get());
  if (now.SameProject(*m_stable)) return;
  const ProjectState before = *m_stable;
  *m_stable = now;
  m_history->push(new ProjectChange(*this, before, std::move(now), m_pendingName, m_pendingField));
}

void MainForm::RestoreProject(const ProjectState& state) {
  m_restoring = true;
  if (TreeDiffers(m_ws, state)) {
    m_model->Rebuild([&] { RestoreProjectState(m_ws, state); });
    ExpandProject();
  } else {
    RestoreProjectState(m_ws, state);
  }
  m_syncingSelection = true;
  m_tree->setCurrentIndex(m_model->IndexOf(m_ws.Tree().Selected()));
  m_syncingSelection = false;
  // Showing a panel may write its entry back (an export's flags): that is part of this step.
  RefreshViews();
  PTreeClick();
  *m_stable = CaptureProjectState(m_ws, &state);
  m_changePending = false;
  m_restoring = false;
  RecheckDisk();
}

void MainForm::NoteSelection() {
  if (m_stable && !m_changePending) {
    const TreeNode* node = m_ws.Tree().Selected();
    m_stable->selected = node ? m_ws.Tree().AbsoluteIndex(node) : -1;
  }
}

}  // namespace vornel
