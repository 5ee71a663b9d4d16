#include "timelapse/shot_list.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <utility>

#include "output/shot_name.h"

namespace {

// The moments that local times name. In the hour that repeats when the clocks go back, a
// name tells the same time in both passes: of the two moments, the one nearer the file's
// modification time is the shot's.
class Moments {
 public:
  QDateTime of(const QDateTime& named, const QDateTime& written) {
    const auto [before, after] = offsetsAround(named.date());
    if (before == after) return named;
    // The local time read as if it were UTC, less each offset.
    const qint64 wall = QDateTime(named.date(), named.time(), Qt::UTC).toSecsSinceEpoch();
    QDateTime nearest = named;
    for (const int offset : {before, after}) {
      const QDateTime moment = QDateTime::fromSecsSinceEpoch(wall - offset);
      if (moment.date() != named.date() || moment.time() != named.time()) continue;
      if (qAbs(moment.secsTo(written)) < qAbs(nearest.secsTo(written))) nearest = moment;
    }
    return nearest;
  }

 private:
  // The offsets from UTC the day before and the day after: they differ only around a
  // change of the clocks. Kept per date, as a folder holds many shots a day.
  std::pair<int, int> offsetsAround(const QDate& date) {
    const auto known = offsets_.constFind(date);
    if (known != offsets_.cend()) return *known;
    const std::pair<int, int> offsets{QDateTime(date.addDays(-1), QTime(12, 0)).offsetFromUtc(),
                                      QDateTime(date.addDays(1), QTime(12, 0)).offsetFromUtc()};
    offsets_.insert(date, offsets);
    return offsets;
  }

  QHash<QDate, std::pair<int, int>> offsets_;
};

}  // namespace

QList<ShotFile> ListShots(const QString& folder, const QLocale& locale) {
  struct Found {
    ShotFile shot;
    QDateTime written;
  };
  QList<Found> found;
  Moments moments;
  const QFileInfoList entries =
      QDir(folder).entryInfoList({QStringLiteral("*.JPG"), QStringLiteral("*.BMP")},
                                 QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
  for (const QFileInfo& entry : entries) {
    const QDateTime written = entry.lastModified();
    const std::optional<QDateTime> named = ShotTimeFromName(entry.fileName(), locale);
    found.append({{entry.filePath(), named ? moments.of(*named, written) : written}, written});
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
