/*
 * Keeps windows on screen. ClampedBounds shrinks a rectangle to fit the available area and then
 * slides it inside. ClampedClientBounds does this to the framed rectangle, so the title bar stays
 * reachable. BoundsOnScreen chooses the screen.
 */
#include "ui/screen_bounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vornel {

QRect ClampedBounds(const QRect& bounds, const QRect& available) {
  if (!available.isValid()) return bounds;
  const int width = std::clamp(bounds.width(), 1, available.width());
  const int height = std::clamp(bounds.height(), 1, available.height());
  // Example: available 0,0 1920x1040 and bounds x 1800, width 400: left is clamped to [0, 1520],
  // giving 1520.
  const int left = std::clamp(bounds.x(), available.x(), available.x() + available.width() - width);
  const int top = std::clamp(bounds.y(), available.y(), available.y() + available.height() - height);
  return {left, top, width, height};
}

QRect ClampedClientBounds(const QRect& client, const QMargins& frame, const QRect& available) {
  // An invalid area, as from a screen with no geometry, leaves the rectangle as it was.
  if (!available.isValid()) return client;
  return ClampedBounds(client.marginsAdded(frame), available).marginsRemoved(frame);
}

QRect BoundsOnScreen(const QRect& bounds, const QMargins& frame) {
  QScreen* screen = QGuiApplication::screenAt(bounds.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? ClampedClientBounds(bounds, frame, screen->availableGeometry()) : bounds;
}

}  // namespace vornel
