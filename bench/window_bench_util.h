#pragma once

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QWidget>

// What the window's benchmarks share.
namespace bench {

// Triggers a window action as its menu would, after the menu's refresh.
inline bool Trigger(QWidget& window, const char* name) {
  auto* action = window.findChild<QAction*>(name);
  if (!action) return false;
  for (QObject* owner : action->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) emit menu->aboutToShow();
  }
  if (!action->isEnabled()) return false;
  action->trigger();
  return true;
}

// Runs the event loop as the program's own does, asleep while nothing
// happens, until done() says so. (QCoreApplication::processEvents with a
// time limit drops WaitForMoreEvents: a loop around it spins, and on a small
// machine takes a core from the very runs being timed.)
template <typename Done>
void ProcessEventsUntil(Done done) {
  QEventLoop loop;
  while (!done()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace bench
