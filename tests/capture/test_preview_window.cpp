#include <QSignalSpy>
#include <QtTest>

#include "capture/preview_window.h"

namespace {

QImage Picture(QSize size, const QColor& colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

}  // namespace

class PreviewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void thePictureFillsTheWindowKeepingItsProportions_data();
  void thePictureFillsTheWindowKeepingItsProportions();
  void aGrabWithoutPictureShowsItsReasonInstead();
  void escapeClosesIt();
};

void PreviewWindowTest::thePictureFillsTheWindowKeepingItsProportions_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QPoint>("margin");  // a point beside the scaled picture
  // A 4:3 picture: bars left and right in a wide window, above and below in a tall one.
  QTest::newRow("wide") << QSize(480, 180) << QPoint(20, 90);
  QTest::newRow("tall") << QSize(200, 400) << QPoint(100, 20);
}

void PreviewWindowTest::thePictureFillsTheWindowKeepingItsProportions() {
  QFETCH(QSize, window);
  QFETCH(QPoint, margin);
  PreviewWindow preview;
  QCOMPARE(preview.windowTitle(), QString("Tarnwick Preview"));
  preview.resize(window);
  preview.showGrab({Picture({64, 48}, Qt::red), {}});
  const QImage shown = preview.grab().toImage();
  QCOMPARE(shown.size(), window);
  QCOMPARE(shown.pixelColor(window.width() / 2, window.height() / 2), QColor(Qt::red));
  QVERIFY(shown.pixelColor(margin) != QColor(Qt::red));
  // Scaled up to touch two sides of the window.
  const bool wide = window.width() * 3 > window.height() * 4;
  const QPoint edge = wide ? QPoint(window.width() / 2, 1) : QPoint(1, window.height() / 2);
  QCOMPARE(shown.pixelColor(edge), QColor(Qt::red));
  QVERIFY(preview.text().isEmpty());
}

void PreviewWindowTest::aGrabWithoutPictureShowsItsReasonInstead() {
  PreviewWindow preview;
  preview.resize(320, 240);
  QVERIFY(!preview.text().isEmpty());  // until the first picture comes
  preview.showGrab({Picture({64, 48}, Qt::red), {}});
  preview.showGrab({{}, "the test picture: no picture came in time"});
  QVERIFY(preview.picture().isNull());
  QCOMPARE(preview.text(), QString("No picture from the camera: the test picture: no picture came in time"));
  // No stale picture under the text.
  const QImage shown = preview.grab().toImage();
  QVERIFY(shown.pixelColor(160, 10) != QColor(Qt::red));
  preview.showGrab({Picture({64, 48}, Qt::blue), {}});
  QVERIFY(preview.text().isEmpty());
  QCOMPARE(preview.picture().pixelColor(0, 0), QColor(Qt::blue));
}

void PreviewWindowTest::escapeClosesIt() {
  auto* preview = new PreviewWindow;
  QPointer<PreviewWindow> alive(preview);
  QSignalSpy closed(preview, &PreviewWindow::closed);
  preview->show();
  QVERIFY(QTest::qWaitForWindowExposed(preview));
  QTest::keyClick(preview, Qt::Key_Escape);
  QCOMPARE(closed.size(), 1);
  // It deletes itself once closed.
  QTRY_VERIFY(alive.isNull());
}

QTEST_MAIN(PreviewWindowTest)
#include "test_preview_window.moc"
