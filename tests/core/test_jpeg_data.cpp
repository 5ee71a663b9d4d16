#include <QtTest>

#include <QBuffer>
#include <QImage>

#include "core/jpeg_data.h"

namespace {

QByteArray Jpeg() {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG");
  return bytes;
}

}  // namespace

class JpegDataTest : public QObject {
  Q_OBJECT

 private slots:
  void isCompleteJpeg_data();
  void isCompleteJpeg();
};

void JpegDataTest::isCompleteJpeg_data() {
  const QByteArray whole = Jpeg();
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<bool>("complete");
  QTest::newRow("whole picture") << whole << true;
  QTest::newRow("padded with zeros by the camera") << whole + QByteArray(200, '\0') << true;
  QTest::newRow("cut off in the middle") << whole.left(whole.size() / 2) << false;
  QTest::newRow("last byte missing") << whole.chopped(1) << false;
  QTest::newRow("cut off, then zeros") << whole.left(whole.size() / 2) + QByteArray(50, '\0')
                                       << false;
  QTest::newRow("not a JPEG") << QByteArray("BM\x36\x00\x00\x00\xff\xd9", 8) << false;
  QTest::newRow("markers alone") << QByteArray("\xff\xd8\xff\xd9", 4) << true;
  QTest::newRow("empty") << QByteArray() << false;
  QTest::newRow("only zeros") << QByteArray(16, '\0') << false;
}

void JpegDataTest::isCompleteJpeg() {
  QFETCH(QByteArray, data);
  QFETCH(bool, complete);
  QCOMPARE(IsCompleteJpeg(data), complete);
}

QTEST_APPLESS_MAIN(JpegDataTest)
#include "test_jpeg_data.moc"
