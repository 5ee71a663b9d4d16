/*
 * Draws a date-and-time stamp onto a copy of a picture: the letters become a path, sized by the
 * picture's height and width, outlined dark and then filled white.
 */
#include "output/time_stamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/fonts.h"
#include "output/shot_name.h"

namespace {

// The letters are a sixteenth of the picture's height, never below what still reads.
constexpr qreal kHeightShare = 1.0 / 16;
constexpr qreal kSmallestPixels = 9;
constexpr qreal kWidthShare = 0.9;

}  // namespace

QImage StampDateTime(const QImage& picture, const QDateTime& when, const QLocale& locale) {
  if (picture.isNull()) return picture;
  const QString text = DateTimeText(when, locale);
  QFont font = ArialBold(10);
  // A 480-pixel-high picture gets 30-pixel letters; one 100 pixels high gets 9, not 6.25.
  qreal pixels = std::max(kSmallestPixels, picture.height() * kHeightShare);
  font.setPixelSize(qRound(pixels));
  // A narrow picture gets smaller letters, so that the whole stamp stays inside it.
  const qreal width = QFontMetricsF(font).horizontalAdvance(text);
  if (width > picture.width() * kWidthShare) {
    // Scales by the room over the measured width: 200 pixels wide allows 180, so 360-pixel text at
    // 30 pixels drops to 15.
    pixels = std::max<qreal>(1, pixels * picture.width() * kWidthShare / width);
    font.setPixelSize(std::max(1, qRound(pixels)));
  }
  const QFontMetricsF metrics(font);
  const qreal margin = std::max<qreal>(1, font.pixelSize() / 3.0);
  const QPointF baseline(picture.width() - margin - metrics.horizontalAdvance(text),
                         picture.height() - margin - metrics.descent());
  QPainterPath letters;
  letters.addText(baseline, font, text);

  QImage stamped = picture.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&stamped);
  painter.setRenderHint(QPainter::Antialiasing);
  // Stroking before filling lets the white cover the pen's inner half, leaving a dark rim.
  painter.strokePath(letters, QPen(QColor(0, 0, 0, 200), std::max<qreal>(1, font.pixelSize() / 6.0),
                                   Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(letters, Qt::white);
  painter.end();
  return stamped;
}
