#include <QtTest>

#include "output/retention.h"
#include "output/shot_name.h"
#include "support/test_env.h"

namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(16, 22, 33));
constexpr int kKeepDays = 30;
const QDateTime kCutoff = kNow.addDays(-kKeepDays);  // 2026-11-12 16:22:33
const QDateTime kLongAgo(QDate(2001, 1, 1), QTime(12, 0));

// A file modified at `modified`: long before the cutoff unless a test says otherwise, so
// that only the name can keep it.
bool Touch(const QString& path, const QDateTime& modified = kLongAgo) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("shot") == 4 && file.flush() &&
         file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

QString Regional(const QDateTime& when, const QString& tail = ".JPG") {
  return ShotBaseName(when, QLocale("en_US")) + tail;
}

QString Sortable(const QDateTime& when, const QString& tail = ".JPG") { return SortableShotBaseName(when) + tail; }

}  // namespace

class RetentionTest : public QObject {
  Q_OBJECT

 private slots:
  void deletesExactlyTheShotsOlderThanTheDays();
  void theCutoffHoldsInEveryLocale_data();
  void theCutoffHoldsInEveryLocale();
  void namesOfAnotherLocaleAreNotTakenForOld();
  void theNameAndTheFilesTimeMustBothBeOld_data();
  void theNameAndTheFilesTimeMustBothBeOld();
};

void RetentionTest::deletesExactlyTheShotsOlderThanTheDays() {
  TestEnvironment env;
  const QString folder = env.root() + "/Shots";
  const QString elsewhere = env.root() + "/Elsewhere";
  QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));

  const QStringList expired = {
      Regional(kCutoff.addSecs(-1)),
      Regional(QDateTime(QDate(2025, 6, 1), QTime(8, 0)), ".BMP"),
      Regional(QDateTime(QDate(2026, 10, 1), QTime(0, 0))),  // the date alone: midnight
      Regional(QDateTime(QDate(2025, 6, 1), QTime(8, 0)), " (2).BMP"),
      Regional(QDateTime(kCutoff.date(), QTime(8, 0))),  // earlier on the cutoff's day
      Sortable(kCutoff.addSecs(-1)),
      Sortable(QDateTime(QDate(2020, 2, 29), QTime(12, 0)), ".BMP"),
      Sortable(QDateTime(QDate(2020, 2, 29), QTime(12, 0)), " (3).BMP"),
  };
  const QStringList kept = {
      Regional(kCutoff),
      Regional(QDateTime(kCutoff.date(), QTime(18, 0))),
      Regional(QDateTime(kNow.date(), QTime(0, 0))),
      Regional(kNow.addSecs(-60), ".BMP"),
      Sortable(kCutoff),
      Sortable(kNow),
      Sortable(kNow.addDays(1)),  // a clock that was ahead
      // Not this program's shots, however old they look.
      "notes.txt",
      "SS 2013-05-20 15-04-05.PNG",
      "SS 2013-05-20 15-04-05.jpg",
      "SS 2013-05-20 15-04-05 (1).JPG",
      "SS 2013-13-20 15-04-05.JPG",
      "SS 2013-5-20 15-04-05.JPG",
      "SS 2013-05-20 15-04-05.JPG.bak",
      "xSS 2013-05-20 15-04-05.JPG",
      "SS 5 20 2013 3 4 05 PM.JPG",
      "SS 5 20 2013 03 04 05 PM.JPG",
      ".SS 2013-05-20 15-04-05.JPG.4242-1f.part",
  };
  for (const QString& name : expired + kept) QVERIFY2(Touch(folder + "/" + name), qPrintable(name));
  // A folder named like a shot, holding an old shot, is not entered.
  QVERIFY(QDir(folder).mkdir("SS 2013-05-20 15-04-05.JPG"));
  QVERIFY(Touch(folder + "/SS 2013-05-20 15-04-05.JPG/SS 2013-05-20 15-04-05.JPG"));
  // Links: one named like an old shot to an old shot elsewhere, one to another folder of
  // old shots. Neither they nor what they point at go.
  const QString outside = elsewhere + "/SS 2013-05-20 15-04-05.JPG";
  QVERIFY(Touch(outside));
  QVERIFY(QFile::link(outside, folder + "/SS 2013-05-21 15-04-05.JPG"));
  QVERIFY(QFile::link(elsewhere, folder + "/old shots"));
  const QStringList before = Entries(folder);

  QCOMPARE(DeleteExpiredShots(folder, kKeepDays, kNow, QLocale("en_US")), int(expired.size()));

  QStringList left = before;
  for (const QString& name : expired) left.removeOne(name);
  QCOMPARE(Entries(folder), left);
  QCOMPARE(Entries(folder + "/SS 2013-05-20 15-04-05.JPG"), QStringList({"SS 2013-05-20 15-04-05.JPG"}));
  QCOMPARE(Entries(elsewhere), QStringList({"SS 2013-05-20 15-04-05.JPG"}));
}

void RetentionTest::theCutoffHoldsInEveryLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::newRow("en_US") << "en_US";
  QTest::newRow("de_DE") << "de_DE";
  QTest::newRow("fi_FI, dots in the time") << "fi_FI";
  QTest::newRow("zh_CN, year first") << "zh_CN";
}

void RetentionTest::theCutoffHoldsInEveryLocale() {
  QFETCH(QString, locale);
  TestEnvironment env;
  const QLocale named(locale);
  // Around the cutoff, in both styles; a shot is older than the days when taken before it.
  const QList<QDateTime> times = {
      kCutoff.addDays(-400),         kCutoff.addDays(-1),
      kCutoff.addSecs(-1),           kCutoff,
      kCutoff.addSecs(1),            QDateTime(kCutoff.date(), QTime(0, 0)),
      QDateTime(kCutoff.date().addDays(1), QTime(0, 0)), QDateTime(kCutoff.date().addDays(1), QTime(0, 0, 1)),
      kCutoff.addDays(1),            kNow,
  };
  QStringList expired;
  QStringList kept;
  for (const QDateTime& when : times) {
    for (const QString& name : {ShotBaseName(when, named) + ".JPG", SortableShotBaseName(when) + ".BMP"}) {
      QVERIFY2(Touch(env.root() + "/" + name, when), qPrintable(name));
      (when < kCutoff ? expired : kept) << name;
    }
  }
  QCOMPARE(DeleteExpiredShots(env.root(), kKeepDays, kNow, named), int(expired.size()));
  QStringList expected = kept;
  expected << "config" << "data" << "home" << "runtime";
  expected.sort();
  QCOMPARE(Entries(env.root()), expected);
}

// Shots of the last twelve days named under en_US ("SS 12 5 2026 3 04 05 PM": 5 December),
// and a pass under en_AU, which reads most of those names as days of an earlier month
// (12 May): their files tell the truth, and every shot stays.
void RetentionTest::namesOfAnotherLocaleAreNotTakenForOld() {
  TestEnvironment env;
  const QString folder = env.root() + "/Shots";
  QVERIFY(QDir().mkpath(folder));
  const QLocale usa("en_US");
  const QLocale australia("en_AU");
  QStringList names;
  int misread = 0;
  for (int day = 0; day < 12; ++day) {
    const QDateTime taken = QDateTime(kNow.date().addDays(-day), QTime(15, 4, 5));
    const QString name = ShotBaseName(taken, usa) + ".JPG";
    QVERIFY2(Touch(folder + "/" + name, taken), qPrintable(name));
    names << name;
    const std::optional<QDateTime> read = ShotTimeFromName(name, australia);
    if (read && *read < kCutoff) ++misread;
  }
  // The fault the pass has to survive: names that en_AU reads as long ago.
  QCOMPARE(misread, 11);

  QCOMPARE(DeleteExpiredShots(folder, kKeepDays, kNow, australia), 0);
  names.sort();
  QCOMPARE(Entries(folder), names);
}

void RetentionTest::theNameAndTheFilesTimeMustBothBeOld_data() {
  QTest::addColumn<bool>("sortable");
  QTest::addColumn<QDateTime>("named");
  QTest::addColumn<QDateTime>("modified");
  QTest::addColumn<bool>("deleted");
  const QDateTime oldName = kCutoff.addDays(-3);
  const QDateTime recent = kNow.addDays(-2);
  for (const bool sortable : {false, true}) {
    const QByteArray style = sortable ? "sortable: " : "regional: ";
    QTest::newRow(style + "old name, old file") << sortable << oldName << oldName << true;
    QTest::newRow(style + "old name, file just before the cutoff")
        << sortable << oldName << kCutoff.addSecs(-1) << true;
    QTest::newRow(style + "old name, recent file") << sortable << oldName << recent << false;
    QTest::newRow(style + "old name, file at the cutoff") << sortable << oldName << kCutoff << false;
    QTest::newRow(style + "recent name, old file") << sortable << recent << oldName << false;
    QTest::newRow(style + "recent name, recent file") << sortable << recent << recent << false;
  }
}

void RetentionTest::theNameAndTheFilesTimeMustBothBeOld() {
  QFETCH(bool, sortable);
  QFETCH(QDateTime, named);
  QFETCH(QDateTime, modified);
  QFETCH(bool, deleted);
  TestEnvironment env;
  const QString folder = env.root() + "/Shots";
  QVERIFY(QDir().mkpath(folder));
  const QString name = sortable ? Sortable(named) : Regional(named);
  QVERIFY(Touch(folder + "/" + name, modified));
  // A neighbour that always goes: the pass did run.
  const QString old = Sortable(kLongAgo, ".BMP");
  QVERIFY(Touch(folder + "/" + old));

  QCOMPARE(DeleteExpiredShots(folder, kKeepDays, kNow, QLocale("en_US")), deleted ? 2 : 1);
  QCOMPARE(Entries(folder), deleted ? QStringList() : QStringList{name});
}

QTEST_GUILESS_MAIN(RetentionTest)
#include "test_retention.moc"
