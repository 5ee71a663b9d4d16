#include "output/retention.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "output/shot_name.h"

namespace {

// A name in the sortable style: its stamp compares by time as plain text.
const QRegularExpression kSortableName(
    QStringLiteral(R"(^SS ([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2})(?: \([0-9]+\))?\.(?:JPG|BMP)$)"));

// The regional names of shots taken from `first` to `last` begin with the day's date and a
// blank, or are the date alone (at midnight): they are known to be recent without reading
// their time, which is what most of a pass would otherwise spend.
class RecentDays {
 public:
  RecentDays(const QDate& first, const QDate& last, const QLocale& locale) {
    for (QDate day = first; day <= last; day = day.addDays(1)) {
      dates_.insert(ShotBaseName(QDateTime(day, QTime(0, 0)), locale));
    }
  }

  bool named(const QString& fileName) const {
    const qsizetype extension = fileName.lastIndexOf(QLatin1Char('.'));
    for (qsizetype blank = fileName.indexOf(QLatin1Char(' ')); blank >= 0 && blank < extension;
         blank = fileName.indexOf(QLatin1Char(' '), blank + 1)) {
      if (dates_.contains(fileName.left(blank))) return true;
    }
    return dates_.contains(fileName.left(extension));
  }

 private:
  QSet<QString> dates_;
};

}  // namespace

int DeleteExpiredShots(const QString& folder, int keepDays, const QDateTime& now,
                       const QLocale& locale) {
  // Names tell whole seconds.
  QDateTime cutoff = now.addDays(-keepDays);
  cutoff = cutoff.addMSecs(-cutoff.time().msec());
  const QString cutoffStamp = SortableShotBaseName(cutoff).mid(3);
  const RecentDays recent(cutoff.date().addDays(1), now.date().addDays(1), locale);

  QStringList expired;
  QDirIterator entries(folder, {QStringLiteral("SS *.JPG"), QStringLiteral("SS *.BMP")},
                       QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
  while (entries.hasNext()) {
    const QFileInfo entry = entries.nextFileInfo();
    const QString name = entry.fileName();
    const QRegularExpressionMatch sortable = kSortableName.match(name);
    if (sortable.hasMatch() ? sortable.captured(1) >= cutoffStamp : recent.named(name)) continue;
    const std::optional<QDateTime> taken = ShotTimeFromName(name, locale);
    // A regional name read in another locale than it was written in can tell another date
    // ("12 5 2026": 5 December or 12 May): the file's own time has to agree. Only the few
    // shots whose names call them expired cost a look at the file.
    if (taken && *taken < cutoff && entry.lastModified() < cutoff) expired << name;
  }
  QDir dir(folder);
  int deleted = 0;
  for (const QString& name : expired) {
    if (dir.remove(name)) ++deleted;
  }
  return deleted;
}
