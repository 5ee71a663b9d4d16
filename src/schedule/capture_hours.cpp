#include "schedule/capture_hours.h"

#include <QLocale>

#include "core/settings.h"

using settings::Key;

CaptureHours CaptureHours::FromSettings() {
  CaptureHours hours;
  hours.from = settings::GetTimeSetting(Key::CaptureFrom);
  hours.to = settings::GetTimeSetting(Key::CaptureTo);
  if (!hours.from || !hours.to) hours.from = hours.to = std::nullopt;
  hours.days = settings::GetWeekdaysSetting(Key::CaptureDays);
  return hours;
}

bool CaptureHours::hasSpan() const { return from && to && *from != *to; }

bool CaptureHours::dayChosen(const QDate& day) const {
  return days.isEmpty() || days.contains(day.dayOfWeek());
}

bool CaptureHours::allows(const QDateTime& when) const {
  if (!hasSpan()) return dayChosen(when.date());
  const QTime time = when.time();
  if (*from < *to) return time >= *from && time < *to && dayChosen(when.date());
  // Across midnight: the early hours belong to the night that began the day before.
  if (time >= *from) return dayChosen(when.date());
  if (time < *to) return dayChosen(when.date().addDays(-1));
  return false;
}

QDateTime CaptureHours::resumes(const QDateTime& when) const {
  const QTime start = hasSpan() ? *from : QTime(0, 0);
  // A chosen day comes round within a week.
  for (int ahead = 0; ahead <= 7; ++ahead) {
    const QDateTime candidate(when.date().addDays(ahead), start);
    if (candidate > when && allows(candidate)) return candidate;
  }
  return {};
}

QString CaptureHours::resumeText(const QDateTime& when) const {
  const QDateTime next = resumes(when);
  const qint64 days = when.date().daysTo(next.date());
  QString day;
  if (days == 0) {
    day = QStringLiteral("today");
  } else if (days == 1) {
    day = QStringLiteral("tomorrow");
  } else {
    day = QStringLiteral("on ") + QLocale::c().dayName(next.date().dayOfWeek());
  }
  return QStringLiteral("Outside capture hours. Capture resumes %1 at %2.")
      .arg(day, next.time().toString(QStringLiteral("HH:mm")));
}
