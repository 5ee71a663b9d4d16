#include "capture/to_int32.h"

#include <cmath>
#include <limits>

#include "app/error_report.h"

int ToInt32(const QString& text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || std::isnan(number)) throw AppError(QStringLiteral("Type mismatch"));
  const double rounded = std::nearbyint(number);
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
    throw AppError(QStringLiteral("Overflow"));
  }
  return static_cast<int>(rounded);
}
