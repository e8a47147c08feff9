#include "ui/screen_bounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vornel {

QRect ClampedBounds(const QRect& bounds, const QRect& available) {
  if (!available.isValid()) return bounds;
  const int width = std::clamp(bounds.width(), 1, available.width());
  const int height = std::clamp(bounds.height(), 1, available.height());
  const int left = std::clamp(bounds.x(), available.x(), available.x() + available.width() - width);
  const int top = std::clamp(bounds.y(), available.y(), available.y() + available.height() - height);
  return {left, top, width, height};
}

QRect BoundsOnScreen(const QRect& bounds) {
  QScreen* screen = QGuiApplication::screenAt(bounds.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? ClampedBounds(bounds, screen->availableGeometry()) : bounds;
}

}  // namespace vornel
