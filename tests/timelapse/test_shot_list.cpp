#include <QtTest>

#include <ctime>

#include "output/shot_name.h"
#include "support/test_env.h"
#include "timelapse/shot_list.h"

namespace {

const QDateTime kWritten(QDate(2027, 3, 1), QTime(8, 0, 0));

bool Write(const QString& path, const QDateTime& modified) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.flush() &&
         file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QDateTime At(int year, int month, int day, int hour, int minute, int second) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

QStringList Names(const QList<ShotFile>& shots) {
  QStringList names;
  for (const ShotFile& shot : shots) names << QFileInfo(shot.path).fileName();
  return names;
}

// A save folder whose names' text order is not their time order, beside files and
// entries that are not shots.
struct Folder {
  Folder() {
    const QList<QPair<QString, QDateTime>> files = {
        {"SS 12 31 2026 11 59 59 PM.JPG", kWritten},
        {"SS 1 1 2027.JPG", kWritten},
        {"SS 2027-01-01 00-00-01.BMP", kWritten},
        // Two shots of the same second: the one written first comes first.
        {"SS 2027-01-01 13-00-00.JPG", kWritten.addSecs(1)},
        {"SS 1 1 2027 1 00 00 PM.JPG", kWritten.addSecs(5)},
        {"SS 1 1 2027 1 00 00 PM (2).JPG", kWritten.addSecs(6)},
        // Names that tell no time: their modification time counts.
        {"holiday.JPG", At(2026, 12, 31, 12, 0, 0)},
        {"SS 20.05.2013 15 04 05.JPG", At(2027, 1, 1, 9, 30, 0)},
        // Not the program's image files.
        {"SS 2027-01-01 00-00-05.jpg", kWritten},
        {"SS 2027-01-01 00-00-06.png", kWritten},
        {"notes.txt", kWritten},
        {".SS 2027-01-01 00-00-07.JPG", kWritten},
    };
    for (const auto& [name, modified] : files) {
      if (!Write(JoinFolder(folder, name), modified)) qFatal("cannot write %s", qPrintable(name));
    }
    QDir(folder).mkdir("SS 2027-01-01 00-00-08.JPG");
    QFile::link(JoinFolder(folder, "holiday.JPG"),
                JoinFolder(folder, "SS 2027-01-01 00-00-09.JPG"));
  }

  TestEnvironment env;
  QString folder = env.root();
};

// The machine's time zone, another one for the life of the object.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      qputenv("TZ", saved_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_;
  QByteArray saved_;
};

QDateTime Utc(int day, int hour, int minute) {
  return QDateTime(QDate(2026, 10, day), QTime(hour, minute), Qt::UTC);
}

const QStringList kInTimeOrder = {
    "holiday.JPG",
    "SS 12 31 2026 11 59 59 PM.JPG",
    "SS 1 1 2027.JPG",
    "SS 2027-01-01 00-00-01.BMP",
    "SS 20.05.2013 15 04 05.JPG",
    "SS 2027-01-01 13-00-00.JPG",
    "SS 1 1 2027 1 00 00 PM.JPG",
    "SS 1 1 2027 1 00 00 PM (2).JPG",
};

}  // namespace

class ShotListTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheProgramsImagesInTimeOrder();
  void between_data();
  void between();
  void theRepeatedAutumnHourFollowsTheFiles();
};

void ShotListTest::listsTheProgramsImagesInTimeOrder() {
  Folder folder;
  const QList<ShotFile> shots = ListShots(folder.folder, QLocale("en_US"));
  QCOMPARE(Names(shots), kInTimeOrder);
  QCOMPARE(shots.at(0).time, At(2026, 12, 31, 12, 0, 0));
  QCOMPARE(shots.at(2).time, At(2027, 1, 1, 0, 0, 0));
  QCOMPARE(shots.at(4).time, At(2027, 1, 1, 9, 30, 0));
  QCOMPARE(shots.at(7).time, At(2027, 1, 1, 13, 0, 0));
  QCOMPARE(shots.at(7).path, JoinFolder(folder.folder, kInTimeOrder.at(7)));
  // In another locale the regional names tell no time; the sortable ones still do.
  const QList<ShotFile> german = ListShots(folder.folder, QLocale("de_DE"));
  QCOMPARE(german.size(), kInTimeOrder.size());
  for (const ShotFile& shot : german) {
    if (QFileInfo(shot.path).fileName() == "SS 2027-01-01 00-00-01.BMP") {
      QCOMPARE(shot.time, At(2027, 1, 1, 0, 0, 1));
    }
    if (QFileInfo(shot.path).fileName() == "SS 20.05.2013 15 04 05.JPG") {
      QCOMPARE(shot.time, At(2013, 5, 20, 15, 4, 5));
    }
  }
}

void ShotListTest::between_data() {
  QTest::addColumn<QDateTime>("from");
  QTest::addColumn<QDateTime>("to");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("open both ends") << QDateTime() << QDateTime() << kInTimeOrder;
  QTest::newRow("both ends included")
      << At(2026, 12, 31, 23, 59, 59) << At(2027, 1, 1, 0, 0, 1) << kInTimeOrder.mid(1, 3);
  QTest::newRow("from only") << At(2027, 1, 1, 9, 0, 0) << QDateTime() << kInTimeOrder.mid(4);
  QTest::newRow("to only") << QDateTime() << At(2027, 1, 1, 0, 0, 0) << kInTimeOrder.mid(0, 3);
  QTest::newRow("between two shots")
      << At(2027, 1, 1, 0, 0, 2) << At(2027, 1, 1, 9, 0, 0) << QStringList();
}

void ShotListTest::between() {
  QFETCH(QDateTime, from);
  QFETCH(QDateTime, to);
  QFETCH(QStringList, expected);
  Folder folder;
  QCOMPARE(Names(ShotsBetween(ListShots(folder.folder, QLocale("en_US")), from, to)), expected);
}

// In Berlin the clocks go back from 03:00 to 02:00 on 25 October 2026: the shots of both
// passes through 02:00 to 02:59 have names of the same times, and their files tell which
// pass each belongs to. Outside that hour the name alone decides, whatever the file says.
void ShotListTest::theRepeatedAutumnHourFollowsTheFiles() {
  const TimeZone berlin("Europe/Berlin");
  TestEnvironment env;
  const QLocale usa("en_US");
  const auto regional = [&](int hour, int minute) {
    return ShotBaseName(QDateTime(QDate(2026, 10, 25), QTime(hour, minute)), usa);
  };
  const auto sortable = [](int hour, int minute) {
    return SortableShotBaseName(QDateTime(QDate(2026, 10, 25), QTime(hour, minute)));
  };
  // In time order, with the moment each was written (summer time is two hours ahead of
  // UTC, winter time one).
  const QList<QPair<QString, QDateTime>> files = {
      {sortable(1, 0) + ".JPG", Utc(26, 12, 0)},  // written the next day
      {sortable(1, 50) + ".JPG", Utc(24, 23, 50)},
      // The first pass, in summer time.
      {regional(2, 0) + ".JPG", Utc(25, 0, 0)},
      {sortable(2, 20) + ".JPG", Utc(25, 0, 20)},
      {regional(2, 40) + ".JPG", Utc(25, 0, 40)},
      // The second pass, in winter time.
      {regional(2, 0) + " (2).JPG", Utc(25, 1, 0)},
      {sortable(2, 10) + ".JPG", Utc(25, 1, 10)},
      {sortable(2, 30) + ".BMP", Utc(25, 1, 30)},
      {regional(2, 50) + ".JPG", Utc(25, 1, 50)},
      {sortable(3, 10) + ".JPG", Utc(25, 2, 10)},
      {sortable(4, 0) + ".JPG", Utc(24, 12, 0)},  // a file modified before it was taken
  };
  QStringList expected;
  for (const auto& [name, written] : files) {
    QVERIFY2(Write(JoinFolder(env.root(), name), written), qPrintable(name));
    expected << name;
  }

  const QList<ShotFile> shots = ListShots(env.root(), usa);
  QCOMPARE(Names(shots), expected);
  // Each shot of the repeated hour is at its moment: the one of its pass.
  for (int i = 2; i <= 8; ++i) QCOMPARE(shots.at(i).time.toUTC(), files.at(i).second);
  QCOMPARE(shots.at(2).time.offsetFromUtc(), 7200);
  QCOMPARE(shots.at(6).time.offsetFromUtc(), 3600);
  QCOMPARE(shots.at(0).time, QDateTime(QDate(2026, 10, 25), QTime(1, 0)));
  QCOMPARE(shots.at(10).time, QDateTime(QDate(2026, 10, 25), QTime(4, 0)));
}

QTEST_GUILESS_MAIN(ShotListTest)
#include "test_shot_list.moc"
