#pragma once

#include <QFont>

// The windows' face: Arial bold (Liberation Sans stands in where Arial is not installed).
inline QFont ArialBold(qreal points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}
