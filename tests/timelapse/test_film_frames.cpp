/*
 * Checks the sizing rules behind a film's frames with table-driven cases: which shot size becomes
 * the film's size, how that size is made even, and where a picture lands when it is scaled into a
 * frame of another shape. Each _data slot fills the rows that its twin slot fetches, and QtTest
 * runs the twin once for each row.
 */
#include <QtTest>

#include "timelapse/film_frames.h"

namespace {

// Every pixel of the scaled picture has the same colour, so a check needs no knowledge of how
// edges are smoothed; the checks still stay one pixel inside the edges.
QImage Solid(const QSize& size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The bars must be exactly black, since nothing here passes through lossy coding.
bool Black(const QImage& image, int x, int y) { return image.pixelColor(x, y) == Qt::black; }

}  // namespace

class FilmFramesTest : public QObject {
  Q_OBJECT

 private slots:
  void commonSize_data();
  void commonSize();
  void frameSizeIsEven_data();
  void frameSizeIsEven();
  void letterbox_data();
  void letterbox();
};

// The rows expect the most frequent valid size. A tie goes to the larger area and then to the
// greater width. Null and zero sizes are ignored, and no valid size gives a null QSize.
void FilmFramesTest::commonSize_data() {
  QTest::addColumn<QList<QSize>>("sizes");
  QTest::addColumn<QSize>("expected");
  const QSize vga(640, 480);
  const QSize hd(1280, 720);
  QTest::newRow("most shots win over larger ones") << QList<QSize>{hd, vga, vga, hd, vga} << vga;
  QTest::newRow("a tie goes to the larger") << QList<QSize>{vga, hd, hd, vga} << hd;
  QTest::newRow("a tie of equal areas goes to the wider")
      << QList<QSize>{QSize(480, 640), vga} << vga;
  QTest::newRow("unreadable shots do not count")
      << QList<QSize>{QSize(), QSize(), QSize(), vga} << vga;
  QTest::newRow("nothing readable") << QList<QSize>{QSize(), QSize(0, 0)} << QSize();
  QTest::newRow("no shots") << QList<QSize>{} << QSize();
}

void FilmFramesTest::commonSize() {
  QFETCH(QList<QSize>, sizes);
  QFETCH(QSize, expected);
  QCOMPARE(CommonSize(sizes), expected);
}

// Each odd side is rounded up to the next even number, so 321x241 becomes 322x242, and 640x480 is
// left unchanged.
void FilmFramesTest::frameSizeIsEven_data() {
  QTest::addColumn<QSize>("common");
  QTest::addColumn<QSize>("expected");
  QTest::newRow("even stays") << QSize(640, 480) << QSize(640, 480);
  QTest::newRow("odd grows by one") << QSize(321, 241) << QSize(322, 242);
  QTest::newRow("one pixel") << QSize(1, 1) << QSize(2, 2);
}

void FilmFramesTest::frameSizeIsEven() {
  QFETCH(QSize, common);
  QFETCH(QSize, expected);
  QCOMPARE(FilmFrameSize(common), expected);
}

// Worked rows for a 160x120 frame: 200x80 is scaled by 160/200 = 0.8 to 160x64, which leaves
// (120-64)/2 = 28 rows of bar above it; 90x120 keeps its scale of 1 and sits (160-90)/2 = 35
// columns in.
void FilmFramesTest::letterbox_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QRect>("expectedPicture");  // where the picture lands in a 160x120 frame
  QTest::newRow("same size fills the frame") << QSize(160, 120) << QRect(0, 0, 160, 120);
  QTest::newRow("same shape, larger") << QSize(640, 480) << QRect(0, 0, 160, 120);
  QTest::newRow("same shape, smaller, enlarged") << QSize(80, 60) << QRect(0, 0, 160, 120);
  QTest::newRow("wider: bars above and below") << QSize(200, 80) << QRect(0, 28, 160, 64);
  QTest::newRow("taller: bars left and right") << QSize(90, 120) << QRect(35, 0, 90, 120);
}

void FilmFramesTest::letterbox() {
  QFETCH(QSize, picture);
  QFETCH(QRect, expectedPicture);
  const QColor colour(200, 60, 30);
  const QImage frame = Letterbox(Solid(picture, colour), QSize(160, 120));
  QCOMPARE(frame.size(), QSize(160, 120));
  QCOMPARE(frame.format(), QImage::Format_RGB32);
  QCOMPARE(frame.pixelColor(expectedPicture.center()), colour);
  // Inside the picture's place, one pixel from its edges: the picture; outside: black.
  QCOMPARE(frame.pixelColor(expectedPicture.left() + 1, expectedPicture.top() + 1), colour);
  QCOMPARE(frame.pixelColor(expectedPicture.right() - 1, expectedPicture.bottom() - 1), colour);
  // Column 80 and row 60 are the middle of the frame, so they cross each bar at its centre.
  if (expectedPicture.top() > 0) {
    QVERIFY(Black(frame, 80, expectedPicture.top() - 1));
    QVERIFY(Black(frame, 80, expectedPicture.bottom() + 1));
  }
  if (expectedPicture.left() > 0) {
    QVERIFY(Black(frame, expectedPicture.left() - 1, 60));
    QVERIFY(Black(frame, expectedPicture.right() + 1, 60));
  }
}

QTEST_GUILESS_MAIN(FilmFramesTest)
#include "test_film_frames.moc"
