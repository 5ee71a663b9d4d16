/*
 * Tests the fitting helpers. FittedSize scales a picture's size into width and height limits while
 * keeping its aspect. ResizeImage returns a smoothly scaled copy. RefitImage scales only for "JPG"
 * and "BMP", takes its limits as text and reports bad text in an error box. ToInt32 converts text
 * to a 32-bit int or throws AppError. RecordingMessages captures any message shown, so each test
 * can require none or exactly one.
 */
#include <QtTest>

#include "core/error_report.h"
#include "capture/fitting.h"
#include "capture/to_int32.h"
#include "support/test_env.h"

namespace {

QString RefitBox(const QString& description, int line, const QString& outfile,
                 const QString& format) {
  // Builds the expected error box: the description, where it happened with the line passed in, a
  // request to send a screenshot, then the output file and format. The "\r\n" and "\r\r"
  // separators must match exactly. The rows pass one line value for JPG and another for BMP.
  return description + "\r\nin Brindlemoor11/7/2013.modCam.RefitImage at line " +
         QString::number(line) + "\r\rPlease email screenshot of this message to " +
         kSupportAddress + "\r\noutfile: " + outfile + "\r\nfileFormat: " + format;
}

QImage Frame(int width, int height) {
  QImage frame(width, height, QImage::Format_RGB888);
  // Only the frame's size matters to these tests; the colour is arbitrary.
  frame.fill(Qt::darkCyan);
  return frame;
}

}  // namespace

class FittingTest : public QObject {
  Q_OBJECT

 private slots:
  void fittedSize_data();
  void fittedSize();
  void resizeImageKeepsTheInputAndScalesSmoothly();
  void refitImage_data();
  void refitImage();
  void toInt32_data();
  void toInt32();
};

void FittingTest::fittedSize_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<int>("maxWidth");
  QTest::addColumn<int>("maxHeight");
  QTest::addColumn<QSize>("expected");
  // Here width decides: 240/640 = 0.375, which turns 640x480 into 240x180, and 180 is within 320.
  QTest::newRow("default dimension, width decides")
      << QSize(640, 480) << 240 << 320 << QSize(240, 180);
  // 180/640 = 0.28125 turns 640x480 into 180x135.
  QTest::newRow("preset 320x180") << QSize(640, 480) << 180 << 320 << QSize(180, 135);
  // Here height decides: 240/480 = 0.5 gives 320x240.
  QTest::newRow("height decides") << QSize(640, 480) << 1000 << 240 << QSize(320, 240);
  QTest::newRow("fits already, not enlarged") << QSize(200, 100) << 240 << 320 << QSize(200, 100);
  QTest::newRow("exactly at the limits") << QSize(240, 320) << 240 << 320 << QSize(240, 320);
  // 1000x333 scaled by 0.24 is 240x79.92, which rounds to 80.
  QTest::newRow("rounds to the nearest pixel") << QSize(1000, 333) << 240 << 320 << QSize(240, 80);
  // The scale is 240/4000 = 0.06, so the height is 0.6, kept as one row.
  QTest::newRow("very wide keeps one row") << QSize(4000, 10) << 240 << 320 << QSize(240, 1);
  // The scale is 320/4000 = 0.08, so the width is 0.8, kept as one column.
  QTest::newRow("very tall keeps one column") << QSize(10, 4000) << 240 << 320 << QSize(1, 320);
  QTest::newRow("full HD into default") << QSize(1920, 1080) << 240 << 320 << QSize(240, 135);
  // A zero limit still yields at least one pixel on each side.
  QTest::newRow("zero limit gives one pixel") << QSize(640, 480) << 0 << 320 << QSize(1, 1);
}

void FittingTest::fittedSize() {
  QFETCH(QSize, picture);
  QFETCH(int, maxWidth);
  QFETCH(int, maxHeight);
  QFETCH(QSize, expected);
  QCOMPARE(FittedSize(picture, maxWidth, maxHeight), expected);
}

void FittingTest::resizeImageKeepsTheInputAndScalesSmoothly() {
  RecordingMessages messages;
  // Alternating black and white columns average to grey when resampled smoothly.
  QImage stripes(640, 480, QImage::Format_RGB888);
  for (int x = 0; x < stripes.width(); ++x) {
    for (int y = 0; y < stripes.height(); ++y) {
      stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    }
  }
  // The copy shares data with stripes, so comparing them after ResizeImage proves the input was
  // left unchanged.
  const QImage original = stripes;
  const QImage scaled = ResizeImage(stripes, 240, 320);
  QCOMPARE(scaled.size(), QSize(240, 180));
  QCOMPARE(stripes, original);
  // The bounds leave margin around mid-grey while ruling out the pure black or white that scaling
  // without smoothing would give.
  const int grey = qGray(scaled.pixel(120, 90));
  QVERIFY2(grey > 60 && grey < 200, qPrintable(QString::number(grey)));
  QVERIFY(messages.shown.isEmpty());
}

void FittingTest::refitImage_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("maxWidth");
  QTest::addColumn<QString>("maxHeight");
  QTest::addColumn<QSize>("expected");
  QTest::addColumn<QString>("box");
  const QString jpg = "/shots/SS 1.JPG";
  const QString bmp = "/shots/SS 1.BMP";
  QTest::newRow("JPG default") << "JPG" << "240" << "320" << QSize(240, 180) << "";
  QTest::newRow("BMP preset 320x180") << "BMP" << "180" << "320" << QSize(180, 135) << "";
  // Blanks around the numbers are trimmed.
  QTest::newRow("blanks around numbers") << "JPG" << " 240 " << "320 " << QSize(240, 180) << "";
  // The format match is case-sensitive, so "jpg" leaves the frame unscaled.
  QTest::newRow("lower-case format, no scaling")
      << "jpg" << "240" << "320" << QSize(640, 480) << "";
  QTest::newRow("other format, no scaling") << "PNG" << "240" << "320" << QSize(640, 480) << "";
  // Bad text returns the frame at its own size and shows one error box.
  QTest::newRow("JPG width abc") << "JPG" << "abc" << "320" << QSize(640, 480)
                                 << RefitBox("Type mismatch", 108, jpg, "JPG");
  QTest::newRow("BMP height abc") << "BMP" << "240" << "abc" << QSize(640, 480)
                                  << RefitBox("Type mismatch", 116, bmp, "BMP");
  QTest::newRow("JPG empty width") << "JPG" << "" << "320" << QSize(640, 480)
                                   << RefitBox("Type mismatch", 108, jpg, "JPG");
  // 99999999999 is beyond 32 bits, so the error is "Overflow" rather than "Type mismatch".
  QTest::newRow("BMP width beyond 32 bits") << "BMP" << "99999999999" << "320" << QSize(640, 480)
                                            << RefitBox("Overflow", 116, bmp, "BMP");
}

void FittingTest::refitImage() {
  QFETCH(QString, format);
  QFETCH(QString, maxWidth);
  QFETCH(QString, maxHeight);
  QFETCH(QSize, expected);
  QFETCH(QString, box);
  RecordingMessages messages;
  // BMP rows get the .BMP path and all others the .JPG path, matching the paths in the expected
  // boxes.
  const QString outfile = format == "BMP" ? "/shots/SS 1.BMP" : "/shots/SS 1.JPG";
  const QImage fitted = RefitImage(Frame(640, 480), outfile, format, maxWidth, maxHeight);
  QCOMPARE(fitted.size(), expected);
  if (box.isEmpty()) {
    QVERIFY(messages.shown.isEmpty());
  } else {
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown.first().errorBox);
    QCOMPARE(messages.shown.first().text, box);
  }
}

void FittingTest::toInt32_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("expected");
  QTest::addColumn<QString>("error");
  QTest::newRow("plain") << "240" << 240 << "";
  QTest::newRow("blanks") << "  320 " << 320 << "";
  QTest::newRow("negative") << "-5" << -5 << "";
  // Halves round to even: 2.5 becomes 2 and 3.5 becomes 4.
  QTest::newRow("half rounds to even, down") << "2.5" << 2 << "";
  QTest::newRow("half rounds to even, up") << "3.5" << 4 << "";
  QTest::newRow("largest") << "2147483647" << 2147483647 << "";
  QTest::newRow("letters") << "abc" << 0 << "Type mismatch";
  QTest::newRow("empty") << "" << 0 << "Type mismatch";
  QTest::newRow("number then letters") << "320px" << 0 << "Type mismatch";
  // Infinity is reported as "Type mismatch", not "Overflow".
  QTest::newRow("infinity") << "inf" << 0 << "Type mismatch";
  // 2147483648 is one past the largest 32-bit int.
  QTest::newRow("one past the largest") << "2147483648" << 0 << "Overflow";
}

void FittingTest::toInt32() {
  QFETCH(QString, text);
  QFETCH(int, expected);
  QFETCH(QString, error);
  try {
    // If ToInt32 throws, this comparison is skipped and the catch checks the description. The
    // expected value, 0 in such rows, then goes unused.
    QCOMPARE(ToInt32(text), expected);
    // A row that names an error but does not throw fails here.
    QVERIFY(error.isEmpty());
  } catch (const AppError& failure) {
    QCOMPARE(failure.description(), error);
  }
}

QTEST_GUILESS_MAIN(FittingTest)
#include "test_fitting.moc"
