/*
 * Checks three desktop helpers against a live QApplication. UpdateProgress sets a bar's maximum
 * and value. IsDarkPalette and SetWhiteBackground decide whether a window is forced to white with
 * black text or keeps the desktop colours. CenterForm places a fixed-size window at the middle of
 * its screen. The palette test swaps the application palette around one widget and puts it back
 * before comparing.
 */
#include <QApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include "desktop/window_routines.h"

class WindowRoutinesTest : public QObject {
  Q_OBJECT

 private slots:
  void updateProgressKeepsValueAboveMaximum();
  void whiteBackgroundOnlyUnderALightPalette_data();
  void whiteBackgroundOnlyUnderALightPalette();
  void centerFormCentresOnTheScreen_data();
  void centerFormCentresOnTheScreen();
};

void WindowRoutinesTest::updateProgressKeepsValueAboveMaximum() {
  QProgressBar bar;
  UpdateProgress(&bar, 10, 4);
  QCOMPARE(bar.maximum(), 10);
  QCOMPARE(bar.value(), 4);
  // This call lowers the maximum to 5 but passes 7, which lies outside the new range. The bar is
  // expected to keep its earlier value of 4 while the maximum still drops.
  UpdateProgress(&bar, 5, 7);
  QCOMPARE(bar.maximum(), 5);
  QCOMPARE(bar.value(), 4);
}

void WindowRoutinesTest::whiteBackgroundOnlyUnderALightPalette_data() {
  QTest::addColumn<QPalette>("desktop");
  QTest::addColumn<bool>("dark");
  // QPalette takes the button colour first, then the window colour. The dark row has a window of
  // 45,45,48 with light text. The grey row's window of 210 with near-black text must still count
  // as light.
  QPalette dark(QColor(60, 60, 64), QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  QPalette grey(QColor(200, 200, 200), QColor(210, 210, 210));
  grey.setColor(QPalette::WindowText, QColor(20, 20, 20));
  QTest::newRow("light") << QApplication::style()->standardPalette() << false;
  QTest::newRow("light grey") << grey << false;
  QTest::newRow("dark") << dark << true;
}

void WindowRoutinesTest::whiteBackgroundOnlyUnderALightPalette() {
  QFETCH(QPalette, desktop);
  QFETCH(bool, dark);
  QCOMPARE(IsDarkPalette(desktop), dark);
  // The palette is put back before the comparisons. A failed QCOMPARE returns from the test at
  // once and would otherwise leave the changed palette in place.
  const QPalette saved = QApplication::palette();
  QApplication::setPalette(desktop);
  QWidget window;
  SetWhiteBackground(&window);
  const QPalette seen = window.palette();
  QApplication::setPalette(saved);
  QCOMPARE(seen.color(QPalette::Window), dark ? desktop.color(QPalette::Window) : QColor(Qt::white));
  QCOMPARE(seen.color(QPalette::WindowText), dark ? desktop.color(QPalette::WindowText) : QColor(Qt::black));
}

void WindowRoutinesTest::centerFormCentresOnTheScreen_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("smaller than the screen") << QSize(536, 529);
  QTest::newRow("larger than the screen") << QSize(4000, 3000);
}

void WindowRoutinesTest::centerFormCentresOnTheScreen() {
  QFETCH(QSize, size);
  QWidget window;
  window.setFixedSize(size);
  CenterForm(&window);
  const QRect screen = window.screen()->geometry();
  // The expected origin is the screen's own plus half the spare room, using integer division. A
  // 4000-pixel-wide window on a 1920-pixel-wide screen at x 0 lands at (1920 - 4000) / 2 = -1040.
  // An oversized window therefore hangs off both sides rather than being shrunk or clamped, and
  // its size stays fixed.
  QCOMPARE(window.pos(), QPoint(screen.x() + (screen.width() - size.width()) / 2,
                                screen.y() + (screen.height() - size.height()) / 2));
  QCOMPARE(window.size(), size);
  if (size.width() > screen.width()) QVERIFY(window.pos().x() < 0);
}

QTEST_MAIN(WindowRoutinesTest)
#include "test_window_routines.moc"
