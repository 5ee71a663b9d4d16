/*
 * Chooses a film's frame size from the shots' sizes and fits each shot onto a black frame of that
 * size.
 */
#include "timelapse/film_frames.h"

#include <QHash>
#include <QPainter>
#include <tuple>

QSize CommonSize(const QList<QSize>& sizes) {
  QHash<QSize, int> counts;
  for (const QSize& size : sizes) {
    if (size.isValid() && !size.isEmpty()) ++counts[size];
  }
  // Most pictures, then the largest area, then the widest: the same answer in any order.
  const auto rank = [&counts](const QSize& size) {
    // Ties fall to area, then width: with 640×480 and 480×640 three times each, the areas tie and
    // 640×480 wins by its width.
    return std::tuple(counts.value(size), qint64(size.width()) * size.height(), size.width());
  };
  QSize common;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (!common.isValid() || rank(it.key()) > rank(common)) common = it.key();
  }
  return common;
}

QSize FilmFrameSize(const QSize& common) {
  // Adding width % 2 rounds odd sides up: 641×481 gives 642×482.
  return {common.width() + common.width() % 2, common.height() + common.height() % 2};
}

QImage Letterbox(const QImage& picture, const QSize& size) {
  // Same size needs only a format conversion, with no scaling or black border.
  if (picture.size() == size) return picture.convertToFormat(QImage::Format_RGB32);
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(Qt::black);
  const QImage fitted = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&frame);
  painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                    fitted);
  return frame;
}
