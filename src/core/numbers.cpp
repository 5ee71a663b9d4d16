#include "core/numbers.h"

#include <cmath>

std::optional<double> ParseNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> RoundToInt(double number, int minimum, int maximum) {
  // nearbyint rounds in the default mode: to nearest, halves to even.
  const double rounded = std::nearbyint(number);
  // Written so that NaN fails it too.
  if (!(rounded >= minimum && rounded <= maximum)) return std::nullopt;
  return static_cast<int>(rounded);
}
