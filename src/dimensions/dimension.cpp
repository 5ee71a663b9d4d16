/*
 * Reads dimension texts such as "640x360" into Dimension values and builds captions from them.
 * ParsePreset splits a preset at its x and reads each side through DimensionValue. DimensionValue
 * takes the leading number, rounds it within qint16's range and throws an "Overflow" AppError when
 * that gives no value. CustomDimensionValue checks typed text more strictly and returns no value
 * when it refuses it.
 */
#include "dimensions/dimension.h"

#include <limits>

#include "core/error_report.h"
#include "core/numbers.h"

const QStringList& PresetDimensions() {
  // "1024x760" and "640x460" are the list's own entries, not typing slips.
  static const QStringList presets = {
      QStringLiteral("240x180"),   QStringLiteral("320x180"),   QStringLiteral("480x360"),
      QStringLiteral("640x360"),   QStringLiteral("960x720"),   QStringLiteral("1280x720"),
      QStringLiteral("1920x1440"), QStringLiteral("2560x1440"), QStringLiteral("2560x2048"),
      QStringLiteral("1600x1280"), QStringLiteral("2000x1600"), QStringLiteral("1280x1024"),
      QStringLiteral("1280x960"),  QStringLiteral("1024x760"),  QStringLiteral("800x600"),
      QStringLiteral("640x460"),   QStringLiteral("352x288"),   QStringLiteral("320x240"),
      QStringLiteral("176x144"),   QStringLiteral("160x120"),
  };
  return presets;
}

QString DimensionText(const Dimension& dimension) {
  // The height comes first: height "480" and width "640" give "480x640".
  return dimension.height + QLatin1Char('x') + dimension.width;
}

namespace {

// The leading number of the text as a double; 0 when there is none.
double LeadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  QString number;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    number += text[i++];
  }
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      number += c;
    } else if (c == QLatin1Char('.') && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  return ParseNumber(number).value_or(0.0);
}

}  // namespace

qint16 DimensionValue(const QString& text) {
  using Limits = std::numeric_limits<qint16>;
  // RoundToInt gets qint16's limits; when it gives no value, the number is reported as an Overflow
  // AppError.
  const std::optional<int> value = RoundToInt(LeadingNumber(text), Limits::min(), Limits::max());
  if (!value) throw AppError(QStringLiteral("Overflow"));
  return static_cast<qint16>(*value);
}

Dimension ParsePreset(const QString& text) {
  // Examples: "240x180" has an x among its first four characters, so the height text is "240";
  // "1024x760" has none, so it is "1024". The width is everything after the x.
  const bool shortFirst = text.left(4).contains(QLatin1Char('x'));
  const qint16 height = DimensionValue(text.left(shortFirst ? 3 : 4));
  // Without an "x" this reads the whole text, as taking the rightmost characters does.
  const qint16 width = DimensionValue(text.mid(text.indexOf(QLatin1Char('x')) + 1));
  return {QString::number(height), QString::number(width)};
}

QString LoadCaption(const QString& tag, const Dimension& dimension) {
  return tag + QStringLiteral(" Height: ") + dimension.height + QStringLiteral(" x ") +
         dimension.width;
}

QString PresetCaption(const QString& tag, const Dimension& dimension) {
  // Unlike LoadCaption this names the width, with two spaces before "Width": "Res Height: 480 x
  // Width: 640".
  return tag + QStringLiteral(" Height: ") + dimension.height + QStringLiteral(" x  Width: ") +
         dimension.width;
}

QString DialogCaption(const QString& tag, const Dimension& dimension) {
  // The same as PresetCaption but with a single space before "Width".
  return tag + QStringLiteral(" Height: ") + dimension.height + QStringLiteral(" x Width: ") +
         dimension.width;
}

std::optional<int> CustomDimensionValue(const QString& text) {
  constexpr int kLargest = 20000;
  // Digits only, so a fraction, a sign or an exponent is refused before the number is read.
  const QString number = text.trimmed();
  for (const QChar c : number) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  const std::optional<double> value = ParseNumber(number);
  if (!value) return std::nullopt;
  // RoundToInt is given 1 and 20000 as the bounds of an accepted value.
  return RoundToInt(*value, 1, kLargest);
}
