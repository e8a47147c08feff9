#pragma once

#include <QAction>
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

}  // namespace bench
