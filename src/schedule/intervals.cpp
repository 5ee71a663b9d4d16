/*
 * Maps each row text of the interval list to its period in seconds from one fixed table, whose
 * order is also the list's order, so the text a row shows is the key that finds its seconds.
 */
#include "schedule/intervals.h"

#include <array>

namespace {

struct Interval {
  const char* text;
  int seconds;
};

constexpr std::array<Interval, 14> kIntervals{{
    {"Shot every 5 seconds", 5},     {"Shot every 10 seconds", 10},
    {"Shot every 30 seconds", 30},   {"Shot every 1 minute", 60},
    {"Shot every 5 minutes", 300},   {"Shot every 10 minutes", 600},
    {"Shot every 15 minutes", 900},  {"Shot every 20 minutes", 1200},
    {"Shot every 30 minutes", 1800}, {"Shot every 1 hour", 3600},
    {"Shot every 2 hours", 7200},    {"Shot every 4 hours", 14400},
    {"Shot every 8 hours", 28800},   {"Shot every 24 hours", 86400},
}};

}  // namespace

QStringList IntervalTexts() {
  QStringList texts;
  for (const Interval& interval : kIntervals) texts << QString::fromUtf8(interval.text);
  return texts;
}

// A linear search for an exact match; a stored text that no row has gives 0.
int IntervalSeconds(const QString& text) {
  for (const Interval& interval : kIntervals) {
    if (text == QLatin1String(interval.text)) return interval.seconds;
  }
  return 0;
}
