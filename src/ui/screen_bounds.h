#pragma once

#include <QRect>

namespace vornel {

// Window bounds moved, and shrunk where they must be, to lie within the
// available area of a screen.
QRect ClampedBounds(const QRect& bounds, const QRect& available);

// The bounds clamped to the screen they fall on (their centre's screen, else
// the primary one).
QRect BoundsOnScreen(const QRect& bounds);

}  // namespace vornel
