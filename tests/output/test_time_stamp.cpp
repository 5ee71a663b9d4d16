#include <QtTest>

#include "output/time_stamp.h"

namespace {

const QDateTime kWhen(QDate(2026, 12, 12), QTime(16, 22, 33));

// The part of the picture where the two differ; empty when they are equal.
QRect ChangedArea(const QImage& a, const QImage& b) {
  QRect changed;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  return changed;
}

int CountPixels(const QImage& picture, const QRect& area, const std::function<bool(int gray)>& which) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (which(qGray(picture.pixel(x, y)))) ++count;
    }
  }
  return count;
}

QImage Plain(const QSize& size, const QColor& colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

}  // namespace

class TimeStampTest : public QObject {
  Q_OBJECT

 private slots:
  void onlyItsCornerChanges_data();
  void onlyItsCornerChanges();
  void readsOnLightAndDarkScenes_data();
  void readsOnLightAndDarkScenes();
  void itsSizeFollowsThePicture_data();
  void itsSizeFollowsThePicture();
};

void TimeStampTest::onlyItsCornerChanges_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("160x120 preset, fitted") << QSize(120, 90);
  QTest::newRow("240x180") << QSize(240, 180);
  QTest::newRow("640x480") << QSize(640, 480);
  QTest::newRow("1920x1080") << QSize(1920, 1080);
  QTest::newRow("narrow and tall") << QSize(90, 400);
}

void TimeStampTest::onlyItsCornerChanges() {
  QFETCH(QSize, size);
  // A picture with detail everywhere, so that a change anywhere would show.
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x ^ y) % 256));
  }
  const QImage stamped = StampDateTime(picture, kWhen, QLocale("en_US"));
  QCOMPARE(stamped.size(), size);
  const QRect changed = ChangedArea(picture, stamped);
  QVERIFY(!changed.isEmpty());
  // In the lower right corner: the lower fifth, ending near the right edge...
  QVERIFY2(changed.top() > size.height() * 4 / 5, qPrintable(QString::number(changed.top())));
  QVERIFY2(changed.right() > size.width() * 9 / 10, qPrintable(QString::number(changed.right())));
  // ...and nowhere in the opposite corner.
  QVERIFY(!changed.intersects(QRect(0, 0, size.width() / 2, size.height() / 2)));
}

void TimeStampTest::readsOnLightAndDarkScenes_data() {
  QTest::addColumn<QColor>("scene");
  QTest::newRow("white") << QColor(Qt::white);
  QTest::newRow("black") << QColor(Qt::black);
  QTest::newRow("mid grey") << QColor(128, 128, 128);
}

void TimeStampTest::readsOnLightAndDarkScenes() {
  QFETCH(QColor, scene);
  const QImage picture = Plain({320, 240}, scene);
  const QImage stamped = StampDateTime(picture, kWhen, QLocale("en_US"));
  const QRect changed = ChangedArea(picture, stamped);
  QVERIFY(!changed.isEmpty());
  // Light letters and a dark edge around them, whatever the scene.
  const int light = CountPixels(stamped, changed, [](int gray) { return gray > 230; });
  const int dark = CountPixels(stamped, changed, [](int gray) { return gray < 60; });
  QVERIFY2(light > 50 && dark > 50, qPrintable(QString("%1 light, %2 dark").arg(light).arg(dark)));
}

void TimeStampTest::itsSizeFollowsThePicture_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("240x180") << QSize(240, 180);
  QTest::newRow("640x480") << QSize(640, 480);
  QTest::newRow("1920x1440") << QSize(1920, 1440);
}

void TimeStampTest::itsSizeFollowsThePicture() {
  QFETCH(QSize, size);
  const QImage picture = Plain(size, Qt::darkBlue);
  const QRect changed = ChangedArea(picture, StampDateTime(picture, kWhen, QLocale("en_US")));
  // The same share of the picture at every size: a sixteenth of its height for the letters,
  // with their outline.
  const double share = double(changed.height()) / size.height();
  QVERIFY2(share > 0.05 && share < 0.1, qPrintable(QString::number(share)));
  QVERIFY(changed.width() < size.width());
}

QTEST_MAIN(TimeStampTest)
#include "test_time_stamp.moc"
