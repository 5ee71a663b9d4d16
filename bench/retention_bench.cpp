// Retention over a folder of 100,000 shots: the hourly pass when nothing is due and when a
// tenth of the shots are due, beside `find` selecting and deleting the same files (by their
// modification times, which the bench sets to the times their names tell), in one run.
// Both name styles. Prints the median wall and CPU time of each and the ratios.
//
//   retention_bench FOLDER   (the shots are made, and removed again, in FOLDER/shots)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "output/retention.h"
#include "output/shot_name.h"

namespace {

constexpr int kShots = 100000;
constexpr int kSpanDays = 10;  // the shots, evenly spread over ten days
constexpr int kRuns = 5;

struct Figures {
  double wallMs;
  double cpuMs;
};

double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

template <typename Work>
Figures Measure(int who, Work work) {
  const double cpuBefore = CpuMs(who);
  QElapsedTimer clock;
  clock.start();
  work();
  return {clock.nsecsElapsed() / 1e6, CpuMs(who) - cpuBefore};
}

Figures Median(QList<Figures> runs) {
  const auto middle = [&](auto field) {
    QList<double> values;
    for (const Figures& run : runs) values << run.*field;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  return {middle(&Figures::wallMs), middle(&Figures::cpuMs)};
}

struct Shot {
  QString name;
  QDateTime taken;
};

// One shot every 8.64 seconds, the newest a minute before `now`.
QList<Shot> Series(const QDateTime& now, bool sortable, const QLocale& locale) {
  QList<Shot> shots;
  const qint64 spacingMs = qint64(kSpanDays) * 86400 * 1000 / kShots;
  for (int i = 0; i < kShots; ++i) {
    const QDateTime taken = now.addSecs(-60).addMSecs(-i * spacingMs);
    const QDateTime second = taken.addMSecs(-taken.time().msec());
    const QString base = sortable ? SortableShotBaseName(second) : ShotBaseName(second, locale);
    shots.append({base + (i % 10 == 0 ? ".BMP" : ".JPG"), second});
  }
  return shots;
}

// An empty file modified at the time its name tells.
bool Make(const QString& folder, const Shot& shot) {
  const QString path = folder + "/" + shot.name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.close();
  const timespec times[2] = {{shot.taken.toSecsSinceEpoch(), 0}, {shot.taken.toSecsSinceEpoch(), 0}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Makes again those of `shots` that are missing from the folder.
void Restore(const QString& folder, const QList<Shot>& shots) {
  const QStringList present = QDir(folder).entryList(QDir::Files);
  const QSet<QString> there(present.begin(), present.end());
  for (const Shot& shot : shots) {
    if (!there.contains(shot.name) && !Make(folder, shot)) qFatal("cannot make %s", qPrintable(shot.name));
  }
}

int FindAndDelete(const QString& folder, const QDateTime& cutoff) {
  // Modified before the cutoff: not newer than one second before it (names tell seconds).
  QProcess find;
  find.start("find", {folder, "-maxdepth", "1", "-type", "f", "(", "-name", "SS *.JPG", "-o", "-name", "SS *.BMP", ")",
                      "!", "-newermt", "@" + QString::number(cutoff.toSecsSinceEpoch() - 1), "-print", "-delete"});
  find.waitForFinished(-1);
  if (find.exitCode() != 0) qFatal("find failed: %s", find.readAllStandardError().constData());
  return int(find.readAllStandardOutput().count('\n'));
}

void Compare(const char* what, const Figures& ours, const Figures& find, int ourCount, int findCount) {
  std::printf("  %-22s Tarnwick %7.1f ms wall %7.1f ms CPU | find %7.1f ms wall %7.1f ms CPU | ratio wall %.2f CPU %.2f"
              " | deleted %d / %d\n",
              what, ours.wallMs, ours.cpuMs, find.wallMs, find.cpuMs, ours.wallMs / find.wallMs,
              ours.cpuMs / std::max(find.cpuMs, 0.001), ourCount, findCount);
}

void Bench(const QString& folder, bool sortable) {
  const QLocale locale("en_US");
  const QDateTime now = QDateTime::currentDateTime();
  const QList<Shot> shots = Series(now, sortable, locale);
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  for (const Shot& shot : shots) {
    if (!Make(folder, shot)) qFatal("cannot make %s", qPrintable(shot.name));
  }
  std::printf("%s names, %d shots over %d days, e.g. \"%s\":\n", sortable ? "sortable" : "regional (en_US)", kShots,
              kSpanDays, qPrintable(shots.first().name));
  QDir(folder).entryList();  // the folder in the cache for both

  for (const int keepDays : {kSpanDays + 1, kSpanDays - 1}) {
    const QDateTime cutoff = now.addDays(-keepDays);
    QList<Figures> ours;
    QList<Figures> finds;
    int ourCount = 0;
    int findCount = 0;
    for (int run = 0; run < kRuns; ++run) {
      ours << Measure(RUSAGE_SELF, [&] { ourCount = DeleteExpiredShots(folder, keepDays, now, locale); });
      Restore(folder, shots);
      finds << Measure(RUSAGE_CHILDREN, [&] { findCount = FindAndDelete(folder, cutoff); });
      Restore(folder, shots);
    }
    Compare(keepDays > kSpanDays ? "nothing due:" : "a tenth due:", Median(ours), Median(finds), ourCount, findCount);
  }
  QDir(folder).removeRecursively();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: retention_bench FOLDER\n");
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath("shots");
  std::printf("Retention pass (median of %d runs each, the same folder state for both):\n", kRuns);
  Bench(folder, true);
  Bench(folder, false);
  return 0;
}
