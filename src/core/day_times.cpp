/*
 * Reads and writes the settings' time-of-day and weekday texts. Weekdays are numbered 1 to 7 by
 * their position in kDayNames, and ParseWeekdays and WeekdaysText convert between lists of those
 * numbers and comma-joined names.
 */
#include "core/day_times.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QStringList kDayNames = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                               QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                               QStringLiteral("Sun")};

}  // namespace

std::optional<QTime> ParseTimeOfDay(const QString& text) {
  static const QRegularExpression kTime(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
  const QRegularExpressionMatch match = kTime.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  // The pattern allows hours and minutes up to 99, but QTime rejects values out of range, so
  // "24:00" and "7:60" give nothing.
  const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
  if (!time.isValid()) return std::nullopt;
  return time;
}

QString TimeOfDayText(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

std::optional<QList<int>> ParseWeekdays(const QString& text) {
  QList<int> days;
  // A blank text is an empty list, not a failure; an empty item inside a list, as in "Mon,,Tue",
  // fails.
  if (text.trimmed().isEmpty()) return days;
  for (const QString& item : text.split(QLatin1Char(','))) {
    // A hand-edited list may use another case.
    const auto named = [name = item.trimmed()](const QString& day) {
      return day.compare(name, Qt::CaseInsensitive) == 0;
    };
    const auto found = std::find_if(kDayNames.begin(), kDayNames.end(), named);
    if (found == kDayNames.end()) return std::nullopt;
    days << int(found - kDayNames.begin()) + 1;
  }
  std::sort(days.begin(), days.end());
  // Sorting and then dropping repeats gives each day once, in week order: "sun,Mon,mon" becomes 1,
  // 7.
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

QString WeekdaysText(const QList<int>& days) {
  QStringList names;
  for (int day : days) names << WeekdayName(day);
  return names.join(QLatin1Char(','));
}

// For a number outside 1 to 7, QList::value returns an empty string.
QString WeekdayName(int day) { return kDayNames.value(day - 1); }
