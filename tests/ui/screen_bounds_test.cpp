/*
 * Data-driven tests of ClampedBounds and ClampedClientBounds, which fit a window rectangle onto a
 * screen rectangle. Each _data function adds one row per case, and QFETCH pulls that row's values
 * into a run of the matching test.
 */
#include <QMargins>
#include <QRect>
#include <QTest>

#include "ui/screen_bounds.h"

using namespace vornel;

class ScreenBoundsTest : public QObject {
  Q_OBJECT

 private slots:
  void boundsAreClampedToTheScreen_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1600, 1000);
    QTest::newRow("fits: unchanged") << QRect(100, 100, 400, 300) << screen << QRect(100, 100, 400, 300);
    // 1500 + 400 = 1900 overshoots 1600 by 300, giving x 1200; 900 + 300 = 1200 overshoots 1000 by
    // 200, giving y 700; the size is kept.
    QTest::newRow("off the bottom right: moved in") << QRect(1500, 900, 400, 300) << screen << QRect(1200, 700, 400, 300);
    QTest::newRow("off the top left: moved in") << QRect(-50, -20, 400, 300) << screen << QRect(0, 0, 400, 300);
    // Both sides exceed the screen, so the size is cut to 1600×1000, which forces the position to
    // the screen's top left.
    QTest::newRow("twice the designed size: shrunk") << QRect(650, 238, 2736, 1550) << screen << QRect(0, 0, 1600, 1000);
    QTest::newRow("beside a screen that does not start at 0: moved onto it")
        << QRect(0, 0, 300, 200) << QRect(1600, 0, 1280, 1024) << QRect(1600, 0, 300, 200);
  }
  void boundsAreClampedToTheScreen() {
    QFETCH(QRect, bounds);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QCOMPARE(ClampedBounds(bounds, screen), expected);
  }

  void theWholeFrameIsKeptOnTheScreen_data() {
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("expected");
    // Frame margins of 4, 30, 4, 4 put the title bar 30 above the client, so (0,0) moves to
    // (4,30); the oversized row shrinks to 1600 − 8 = 1592 by 1000 − 34 = 966.
    QTest::newRow("title bar above the screen: moved down") << QRect(0, 0, 800, 600) << QRect(4, 30, 800, 600);
    QTest::newRow("larger than the screen (scaled twice): shrunk") << QRect(0, 0, 3000, 2000) << QRect(4, 30, 1592, 966);
    // The right edge becomes 1600 − 4 − 800 = 796 and the bottom 1000 − 4 − 600 = 396, so the
    // frame's outer edges touch the screen's.
    QTest::newRow("off the bottom right") << QRect(1200, 800, 800, 600) << QRect(796, 396, 800, 600);
    QTest::newRow("fits with its frame: unchanged") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
  }
  void theWholeFrameIsKeptOnTheScreen() {
    QFETCH(QRect, client);
    QFETCH(QRect, expected);
    QCOMPARE(ClampedClientBounds(client, QMargins(4, 30, 4, 4), QRect(0, 0, 1600, 1000)), expected);
  }
};

QTEST_MAIN(ScreenBoundsTest)
#include "screen_bounds_test.moc"
