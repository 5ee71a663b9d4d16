#pragma once

#include <QDateTime>

#include <functional>

// Where the program reads the local date and time; tests hand in a clock of their own.
using WallClock = std::function<QDateTime()>;

inline QDateTime SystemTime() { return QDateTime::currentDateTime(); }
