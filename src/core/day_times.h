#pragma once

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// Times of day and days of the week as the settings keep them.

// A time of day on a 24-hour clock, "07:05" (or "7:05"); nothing for any other text.
std::optional<QTime> ParseTimeOfDay(const QString& text);

// "07:05".
QString TimeOfDayText(const QTime& time);

// The days that a list such as "Mon,Wed,Sun" names, 1 (Monday) to 7 (Sunday), each once and
// in week order; "" names none. Nothing when an item is not a day's name.
std::optional<QList<int>> ParseWeekdays(const QString& text);

// The list that ParseWeekdays reads: "Mon,Wed,Sun".
QString WeekdaysText(const QList<int>& days);

// "Mon" for 1 ... "Sun" for 7.
QString WeekdayName(int day);
