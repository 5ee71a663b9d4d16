#pragma once

#include <QString>
#include <QStringList>

// The fourteen intervals of the list, in list order.
QStringList IntervalTexts();

// The seconds of the row whose text equals `text` exactly; 0 when none does.
int IntervalSeconds(const QString& text);

inline constexpr const char* kIntervalHeader =
    "How often would you like to take a webcam snapshots?";
