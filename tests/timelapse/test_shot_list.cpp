#include <QtTest>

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

QTEST_GUILESS_MAIN(ShotListTest)
#include "test_shot_list.moc"
