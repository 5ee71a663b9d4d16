#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// When automatic shots may be taken: from one time of day to another (a span that ends
// before it starts runs across midnight and belongs to the day it starts on), on chosen
// days of the week. No times, or equal ones, mean all day; no days mean every day.
struct CaptureHours {
  std::optional<QTime> from;
  std::optional<QTime> to;
  QList<int> days;  // 1 (Monday) to 7

  // "CaptureFrom", "CaptureTo" and "CaptureDays" as stored; one time without the other is
  // all day.
  static CaptureHours FromSettings();

  bool allows(const QDateTime& when) const;
  // The first moment after `when` at which capture may run again (`when` is outside).
  QDateTime resumes(const QDateTime& when) const;
  // The status line outside the hours: "Outside capture hours. Capture resumes today at
  // 07:00." ("tomorrow at", "on Monday at").
  QString resumeText(const QDateTime& when) const;

 private:
  bool hasSpan() const;
  bool dayChosen(const QDate& day) const;
};
