#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// One picture of a series and the time it was taken.
struct ShotFile {
  QString path;
  QDateTime time;
};

// The image files this program writes (".JPG", ".BMP") directly in the folder, oldest
// first: each at the time its name tells in either name style, or at its modification time
// when the name tells none. In the hour that repeats when the clocks go back, where a name
// tells a time of either pass, the file's modification time chooses the pass. Equal times
// keep the order in which the files were written.
QList<ShotFile> ListShots(const QString& folder, const QLocale& locale = QLocale());

// The shots from `from` to `to`, both included, in the same order; an invalid end is open.
QList<ShotFile> ShotsBetween(const QList<ShotFile>& shots, const QDateTime& from,
                             const QDateTime& to);
