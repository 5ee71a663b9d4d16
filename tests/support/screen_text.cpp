/*
 * Reads on-screen text by piping an enlarged grey PNG of the picture through the tesseract
 * command. It also compares OCR output with expected text, ignoring blanks.
 */
#include "support/screen_text.h"

#include <QBuffer>
#include <QColorSpace>
#include <QProcess>

QString ScreenText(const QImage& picture) {
  if (picture.isNull()) return {};
  // Screen text is small: three times its size, in grey, reads far more surely.
  QImage large = picture.convertToFormat(QImage::Format_Grayscale8)
                     .scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A grey PNG takes no colour profile.
  large.setColorSpace(QColorSpace());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  large.save(&buffer, "PNG");
  QProcess tesseract;
  // Using stdin and stdout as file names makes tesseract read the image from its input and write
  // the text to its output. Page segmentation mode 6 treats the picture as one uniform block of
  // text.
  tesseract.start(QStringLiteral("tesseract"), {QStringLiteral("stdin"), QStringLiteral("stdout"),
                                                QStringLiteral("--psm"), QStringLiteral("6")});
  // A missing tesseract gives an empty result, the same as a picture with no readable text.
  if (!tesseract.waitForStarted(10000)) return {};
  tesseract.write(png);
  tesseract.closeWriteChannel();
  tesseract.waitForFinished(60000);
  // simplified() folds line breaks and runs of blanks into single spaces.
  return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

bool ShowsText(const QString& read, const QString& text) {
  // Example: read "a - b / c" and text "a -b/c" both squeeze to "a-b/c", so this returns true.
  const auto squeezed = [](QString line) { return line.remove(QLatin1Char(' ')); };
  return squeezed(read).contains(squeezed(text));
}
