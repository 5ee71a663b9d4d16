#include <QImageReader>
#include <QtTest>

#include "core/error_report.h"
#include "output/image_file.h"
#include "output/shot_encoding.h"
#include "support/test_env.h"

namespace {

// A picture with detail, so that the JPEG quality shows in the file size.
QImage Picture() {
  QImage picture(320, 240, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x ^ y) * 5) % 256));
    }
  }
  return picture;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

quint32 LittleEndian(const QByteArray& bytes, int offset, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | quint8(bytes.at(offset + i));
  return value;
}

}  // namespace

class ImageFileTest : public QObject {
  Q_OBJECT

 private slots:
  void jpegQualityDecidesTheSize();
  void bmpIsAnUncompressedWindowsBitmap();
  void neverReplacesAnEarlierFile();
  void failuresLeaveNothingBehind_data();
  void failuresLeaveNothingBehind();
};

void ImageFileTest::jpegQualityDecidesTheSize() {
  TestEnvironment env;
  const QString low = env.root() + "/low.JPG";
  const QString high = env.root() + "/high.JPG";
  SaveJpegFile(Picture(), low, 20);
  SaveJpegFile(Picture(), high, 95);
  QCOMPARE(QImageReader(low).format(), QByteArray("jpeg"));
  QCOMPARE(QImage(high).size(), QSize(320, 240));
  const qint64 lowSize = QFileInfo(low).size();
  const qint64 highSize = QFileInfo(high).size();
  QVERIFY2(lowSize * 2 < highSize, qPrintable(QString("%1 vs %2").arg(lowSize).arg(highSize)));
  QCOMPARE(Entries(env.root()), QStringList({"high.JPG", "low.JPG"}));
}

void ImageFileTest::bmpIsAnUncompressedWindowsBitmap() {
  TestEnvironment env;
  const QString path = env.root() + "/shot.BMP";
  SavePicture(Picture(), path);
  const QByteArray bytes = Contents(path);
  QVERIFY(bytes.size() > 54);
  QCOMPARE(bytes.left(2), QByteArray("BM"));
  QCOMPARE(LittleEndian(bytes, 18, 4), 320u);  // width
  QCOMPARE(LittleEndian(bytes, 22, 4), 240u);  // height
  QCOMPARE(LittleEndian(bytes, 28, 2), 24u);   // bits per pixel
  QCOMPARE(LittleEndian(bytes, 30, 4), 0u);    // compression: none
  QCOMPARE(QImage(path).pixel(10, 20), Picture().pixel(10, 20));
}

void ImageFileTest::neverReplacesAnEarlierFile() {
  TestEnvironment env;
  const QString path = env.root() + "/SS 1.JPG";
  QFile earlier(path);
  QVERIFY(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier shot");
  earlier.close();
  const std::optional<WriteFailure> failure = WriteImageFile(Picture(), path, "jpeg", 85);
  QVERIFY(failure.has_value());
  QCOMPARE(failure->code, 3);
  QCOMPARE(Contents(path), QByteArray("earlier shot"));
  QCOMPARE(Entries(env.root()), QStringList({"SS 1.JPG"}));
}

void ImageFileTest::failuresLeaveNothingBehind_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::addColumn<bool>("emptyPicture");
  QTest::addColumn<QString>("description");
  QTest::newRow("JPEG under a regular file")
      << true << false << "Cannot save the image. GDI+ Error:2";
  QTest::newRow("JPEG of no picture") << true << true << "Cannot save the image. GDI+ Error:1";
  QTest::newRow("BMP under a regular file") << false << false << "Not a directory";
  QTest::newRow("BMP of no picture") << false << true << "Invalid picture";
}

void ImageFileTest::failuresLeaveNothingBehind() {
  QFETCH(bool, jpeg);
  QFETCH(bool, emptyPicture);
  QFETCH(QString, description);
  TestEnvironment env;
  QFile regular(env.root() + "/plain");
  QVERIFY(regular.open(QIODevice::WriteOnly));
  regular.close();
  const QString path = emptyPicture ? env.root() + "/shot" : env.root() + "/plain/shot";
  const QImage picture = emptyPicture ? QImage() : Picture();
  try {
    if (jpeg) {
      SaveJpegFile(picture, path, 85);
    } else {
      SavePicture(picture, path);
    }
    QFAIL("the write did not fail");
  } catch (const AppError& error) {
    QCOMPARE(error.description(), description);
  }
  QCOMPARE(Entries(env.root()), QStringList({"plain"}));
  QCOMPARE(QFileInfo(env.root() + "/plain").size(), 0);
}

QTEST_GUILESS_MAIN(ImageFileTest)
#include "test_image_file.moc"
