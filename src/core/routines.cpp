/*
 * Path, file, time-format and home-page helpers over QStandardPaths, QFileInfo, QDir and
 * QDesktopServices; each call stands alone.
 */
#include "core/routines.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>
#include <QUrl>

#include <cstdlib>

QString GetSpecialFolder(QStandardPaths::StandardLocation folder) {
  return QStandardPaths::writableLocation(folder);
}

QString GetDesktopPath() {
  QString path = GetSpecialFolder(QStandardPaths::DesktopLocation);
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QStringList OptionalFileFolders() {
  QStringList folders{ProgramFolder()};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    folders << data + QStringLiteral("/tarnwick");
  }
  return folders;
}

QString FindOptionalFile(const QString& name, const QStringList& folders) {
  for (const QString& folder : folders) {
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// A name without * or ? is removed only when it is a plain file, so a folder of that name stays.
// With wildcards, the folder is listed with the pattern as a name filter, hidden and system files
// included, and each match is removed.
void KillFile(const QString& path) {
  const QFileInfo info(path);
  const QString pattern = info.fileName();
  // A path ending in "/" has no file name, so nothing is deleted.
  if (pattern.isEmpty()) return;
  QDir folder = info.dir();
  if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
    if (QFileInfo(path).isFile()) folder.remove(pattern);
    return;
  }
  const QStringList names = folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) folder.remove(name);
}

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString FormatSeconds(int seconds) {
  // A negative count (ticks past the interval) shows its distance from zero.
  constexpr int kDay = 86400;
  // The remainder keeps the sign: -90 gives -90, abs gives 90, shown as 00:01:30. 90000 gives
  // 3600, shown as 01:00:00.
  const int ofDay = std::abs(seconds % kDay);
  return QStringLiteral("%1:%2:%3")
      .arg(ofDay / 3600, 2, 10, QLatin1Char('0'))
      .arg(ofDay / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(ofDay % 60, 2, 10, QLatin1Char('0'));
}

bool MaybeOpenHomePage(const PercentDraw& draw) {
  int number = 0;
  if (draw) {
    number = draw();
  } else {
    QRandomGenerator generator(static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
    // bounded(100) yields 0 to 99, so the number runs from 1 to 100 and the default draw hits 7
    // once in a hundred on average.
    number = static_cast<int>(generator.bounded(100)) + 1;
  }
  if (number != 7) return false;
  QDesktopServices::openUrl(QUrl(QString::fromUtf8(kHomePage)));
  return true;
}
