#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include "core/bmp_data.h"

namespace {

QByteArray Bmp() {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return bytes;
}

// The picture with another file size in its header.
QByteArray WithFileSize(QByteArray bytes, quint32 size) {
  qToLittleEndian(size, bytes.data() + 2);
  return bytes;
}

}  // namespace

class BmpDataTest : public QObject {
  Q_OBJECT

 private slots:
  void isCompleteBmp_data();
  void isCompleteBmp();
};

void BmpDataTest::isCompleteBmp_data() {
  const QByteArray whole = Bmp();
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<bool>("complete");
  QTest::newRow("whole picture") << whole << true;
  QTest::newRow("bytes after the picture") << whole + QByteArray(10, 'x') << true;
  QTest::newRow("cut off in the middle") << whole.left(whole.size() / 2) << false;
  QTest::newRow("last byte missing") << whole.chopped(1) << false;
  QTest::newRow("the headers alone") << whole.left(54) << false;
  QTest::newRow("part of the file header") << whole.left(10) << false;
  // A header that gives no file size: the pixels must at least begin.
  QTest::newRow("no size given") << WithFileSize(whole, 0) << true;
  QTest::newRow("no size given, headers alone") << WithFileSize(whole, 0).left(54) << false;
  QTest::newRow("not a BMP") << QByteArray("\xff\xd8\xff\xe0", 4) + whole.mid(4) << false;
  QTest::newRow("empty") << QByteArray() << false;
}

void BmpDataTest::isCompleteBmp() {
  QFETCH(QByteArray, data);
  QFETCH(bool, complete);
  QCOMPARE(IsCompleteBmp(data), complete);
}

QTEST_APPLESS_MAIN(BmpDataTest)
#include "test_bmp_data.moc"
