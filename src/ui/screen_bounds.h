#pragma once

#include <QMargins>
#include <QRect>

namespace vornel {

// Window bounds moved, and shrunk where they must be, to lie within the
// available area of a screen.
QRect ClampedBounds(const QRect& bounds, const QRect& available);

// The client bounds of a window whose frame adds the given margins, moved and
// shrunk so that the whole frame, title bar included, lies within available.
QRect ClampedClientBounds(const QRect& client, const QMargins& frame, const QRect& available);

// The bounds clamped to the screen they fall on (their centre's screen, else
// the primary one), with room for the frame.
QRect BoundsOnScreen(const QRect& bounds, const QMargins& frame = {});

}  // namespace vornel
