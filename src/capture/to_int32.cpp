/*
 * Parses the text as a number, then rounds it into int's range, throwing AppError "Type mismatch"
 * when it does not parse and "Overflow" when rounding fails.
 */
#include "capture/to_int32.h"

#include <limits>
#include <optional>

#include "core/error_report.h"
#include "core/numbers.h"

int ToInt32(const QString& text) {
  const std::optional<double> number = ParseNumber(text);
  if (!number) throw AppError(QStringLiteral("Type mismatch"));
  const std::optional<int> value =
      RoundToInt(*number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (!value) throw AppError(QStringLiteral("Overflow"));
  return *value;
}
