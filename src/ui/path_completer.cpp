/*
 * Attaches a path completer to a line edit. Each user edit takes the typed folder, and when it
 * differs from the last folder asked for, that folder is listed on the global thread pool. The
 * sorted listing is posted back to the GUI thread, where Fill drops it unless its folder is still
 * the one asked for, loads it into the string model and opens the popup while the edit keeps the
 * focus and the same folder. An event filter on the popup passes a click outside it on to the
 * widget under the pointer, and Forget clears both remembered folders so the next edit lists
 * again.
 */
#include "ui/path_completer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStringListModel>
#include <QThreadPool>

namespace vornel {

namespace {

// A click outside the popup closes it and still reaches what was clicked:
// without this the next field never got the focus, and its path was typed
// onto the end of the first.
class ClickThrough : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* popup = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Clicks inside the popup, and watched objects that are not widgets, are handled as usual.
    if (!popup || popup->rect().contains(mouse->position().toPoint())) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    // From here the press is consumed: the popup is hidden and, when a widget lies under the
    // point, it takes the focus if it accepts click focus and gets a copy of the press in its own
    // coordinates.
    popup->hide();
    QWidget* target = QApplication::widgetAt(global);
    if (!target) return true;
    if (target->focusPolicy() & Qt::ClickFocus) target->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(global), global, mouse->button(),
                      mouse->buttons(), mouse->modifiers());
    QCoreApplication::sendEvent(target, &press);
    return true;
  }
};

}  // namespace

QString TypedFolder(const QString& text) {
  const qsizetype slash = text.lastIndexOf(u'/');
  // "/usr/lo" gives "/usr/", "/" gives "/", and "abc" gives an empty string.
  return slash < 0 ? QString() : text.left(slash + 1);
}

PathCompleter::PathCompleter(QLineEdit* edit) : QCompleter(edit), m_edit(edit) {
  m_paths = new QStringListModel(this);
  setModel(m_paths);
  setCompletionMode(QCompleter::PopupCompletion);
  setCaseSensitivity(Qt::CaseSensitive);
  // Declaring the model case-sensitively sorted lets the completer search it by bisection, which
  // is why the listing is sorted the same way before it is filled in.
  setModelSorting(QCompleter::CaseSensitivelySortedModel);
  popup()->installEventFilter(new ClickThrough(this));
  edit->setCompleter(this);
  connect(edit, &QLineEdit::textEdited, this, &PathCompleter::TextEdited);
}

void PathCompleter::TextEdited(const QString& text) {
  const QString folder = TypedFolder(text);
  // Typing within one folder, from "/usr/l" to "/usr/lo", lists nothing new, and a text with no
  // slash lists nothing.
  if (folder.isEmpty() || folder == m_asked) return;
  m_asked = folder;
  // The worker and the queued callback hold only a QPointer, so a completer deleted meanwhile is
  // skipped instead of being called.
  QPointer<PathCompleter> self(this);
  QThreadPool::globalInstance()->start([self, folder] {
    QStringList paths;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    paths.reserve(entries.size());
    // A folder entry ends in "/", so once it is completed TypedFolder yields that folder and the
    // next edit lists it.
    for (const QFileInfo& entry : entries) paths << folder + entry.fileName() + (entry.isDir() ? "/" : "");
    paths.sort(Qt::CaseSensitive);  // the order the completer's binary search expects
    // Queued to the application object, so Fill runs on the GUI thread that owns the model.
    QMetaObject::invokeMethod(
        qApp, [self, folder, paths] {
          if (self) self->Fill(folder, paths);
        },
        Qt::QueuedConnection);
  });
}

void PathCompleter::Forget() {
  m_asked.clear();
  m_listed.clear();
  m_paths->setStringList({});
}

void PathCompleter::Fill(const QString& folder, const QStringList& paths) {
  if (folder != m_asked) return;  // the user moved on to another folder
  m_listed = folder;
  m_paths->setStringList(paths);
  const QString text = m_edit->text();
  // The popup opens only if the user is still in this field and still typing in the listed folder.
  if (m_edit->hasFocus() && TypedFolder(text) == folder) {
    setCompletionPrefix(text);
    // No popup when no name matches the typed prefix.
    if (completionCount() > 0) complete();
  }
  // Listed is emitted for every accepted listing, whether or not the popup opened.
  emit Listed(folder);
}

}  // namespace vornel
