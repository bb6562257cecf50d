// SPDX-License-Identifier: MIT
#include <QTest>

#include "gui/window/windowlayout.h"

class TestWindowLayout : public QObject {
  Q_OBJECT

 private slots:
  // A window 400 wide at x = `left` with a frame 4 wide around it (so 12
  // pixels from frame to panel), on a screen `screenWidth` wide: a panel
  // 300 wide floats on the side with more room, narrower down to half its
  // width, else over the window.
  void panelsFloatWhereThereIsRoom_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QRect>("place");
    QTest::newRow("room on the right") << 100 << 1280 << QRect(515, 50, 300, 500);
    QTest::newRow("more room on the left") << 600 << 1280 << QRect(285, 50, 300, 500);
    QTest::newRow("narrower on the right") << 200 << 860 << QRect(615, 50, 244, 500);
    QTest::newRow("no room: over the window") << 100 << 640 << QRect(100, 50, 300, 500);
  }
  void panelsFloatWhereThereIsRoom() {
    QFETCH(int, left);
    QFETCH(int, screenWidth);
    QFETCH(QRect, place);
    const QRect geometry(left, 50, 400, 500);
    const QRect frame = geometry.adjusted(-4, -24, 4, 4);
    QCOMPARE(windowlayout::floatingBeside(frame, geometry, 300, QRect(0, 0, screenWidth, 800)), place);
    // With no screen known, to the right.
    QCOMPARE(windowlayout::floatingBeside(frame, geometry, 300, QRect()), QRect(left + 415, 50, 300, 500));
  }

  // A second floating panel goes on the other side of the window from the
  // first, when that side has room for it; else beside the window as one
  // alone would.
  void aSecondPanelFloatsOnTheOtherSide() {
    const QRect geometry(440, 50, 400, 500);
    const QRect frame = geometry.adjusted(-4, -24, 4, 4);
    const QRect screen(0, 0, 1280, 800);
    const QRect first = windowlayout::floatingBeside(frame, geometry, 300, screen);
    QCOMPARE(first, QRect(855, 50, 300, 500));
    QCOMPARE(windowlayout::floatingBeside(frame, geometry, 200, screen, first), QRect(225, 50, 200, 500));
    // No room on the other side: where it would go alone.
    const QRect atLeft(100, 50, 400, 500);
    const QRect atLeftFrame = atLeft.adjusted(-4, -24, 4, 4);
    const QRect alone = windowlayout::floatingBeside(atLeftFrame, atLeft, 300, screen);
    QCOMPARE(windowlayout::floatingBeside(atLeftFrame, atLeft, 300, screen, alone), alone);
  }

  void windowsComeBackOntoTheScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("onNoScreen");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("already on it") << QRect(100, 100, 400, 300) << false << QPoint(100, 100);
    QTest::newRow("partly off to the right") << QRect(1100, 100, 400, 300) << false << QPoint(879, 100);
    QTest::newRow("above the top") << QRect(100, -50, 400, 300) << false << QPoint(100, 0);
    QTest::newRow("on a screen that is gone") << QRect(3000, 2000, 400, 300) << true << QPoint(440, 250);
  }
  void windowsComeBackOntoTheScreen() {
    QFETCH(QRect, frame);
    QFETCH(bool, onNoScreen);
    QFETCH(QPoint, place);
    QCOMPARE(windowlayout::placedOnto(frame, QRect(0, 0, 1280, 800), onNoScreen), place);
  }
};

QTEST_APPLESS_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
