#include "timelapse/shot_list.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "output/shot_name.h"

QList<ShotFile> ListShots(const QString& folder, const QLocale& locale) {
  struct Found {
    ShotFile shot;
    QDateTime written;
  };
  QList<Found> found;
  const QFileInfoList entries =
      QDir(folder).entryInfoList({QStringLiteral("*.JPG"), QStringLiteral("*.BMP")},
                                 QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
  for (const QFileInfo& entry : entries) {
    const QDateTime written = entry.lastModified();
    const std::optional<QDateTime> named = ShotTimeFromName(entry.fileName(), locale);
    found.append({{entry.filePath(), named.value_or(written)}, written});
  }
  // A second shot in the same second (" (2)") is written after the first.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.shot.time != b.shot.time) return a.shot.time < b.shot.time;
    return a.written < b.written;
  });
  QList<ShotFile> shots;
  shots.reserve(found.size());
  for (const Found& one : found) shots.append(one.shot);
  return shots;
}

QList<ShotFile> ShotsBetween(const QList<ShotFile>& shots, const QDateTime& from,
                             const QDateTime& to) {
  QList<ShotFile> chosen;
  for (const ShotFile& shot : shots) {
    if (from.isValid() && shot.time < from) continue;
    if (to.isValid() && shot.time > to) continue;
    chosen.append(shot);
  }
  return chosen;
}
