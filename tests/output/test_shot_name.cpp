/*
 * Tests the shot-naming functions. ShotBaseName turns a moment into an "SS" name in the locale's
 * short date and time form, and SortableShotBaseName into a fixed zero-padded one.
 * ShotTimeFromName parses either form back into the moment, refusing names the program would not
 * write, and everyBuiltNameGivesItsTimeBack ties building and parsing together across locales and
 * hours. JoinFolder joins a folder and a file name with a single slash, and FreeShotPath picks the
 * first free name in a folder by adding " (n)".
 */
#include <QtTest>

#include "output/shot_name.h"
#include "support/test_env.h"

namespace {

const QDateTime kAfternoon(QDate(2013, 5, 20), QTime(15, 4, 5));
// Exactly at midnight, where the regional name leaves out the time.
const QDateTime kMidnight(QDate(2013, 5, 21), QTime(0, 0, 0));

// Creates an empty file, so that FreeShotPath sees the name as taken.
bool Touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

}  // namespace

class ShotNameTest : public QObject {
  Q_OBJECT

 private slots:
  void baseName_data();
  void baseName();
  void sortableBaseName_data();
  void sortableBaseName();
  void sortableNamesSortByTime();
  void timeFromName_data();
  void timeFromName();
  void everyBuiltNameGivesItsTimeBack_data();
  void everyBuiltNameGivesItsTimeBack();
  void joinFolder_data();
  void joinFolder();
  void aTakenNameGetsTheNextNumber();
};

void ShotNameTest::baseName_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QDateTime>("when");
  QTest::addColumn<QString>("expected");
  QTest::newRow("en_US afternoon") << "en_US" << kAfternoon << "SS 5 20 2013 3 04 05 PM";
  // Exactly midnight: only the date is written.
  QTest::newRow("en_US midnight") << "en_US" << kMidnight << "SS 5 21 2013";
  QTest::newRow("en_US one second past midnight")
      << "en_US" << QDateTime(QDate(2013, 5, 21), QTime(0, 0, 1)) << "SS 5 21 2013 12 00 01 AM";
  QTest::newRow("en_US morning, new year")
      << "en_US" << QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7)) << "SS 1 2 2024 9 05 07 AM";
  // A 24-hour clock: no AM or PM is added.
  QTest::newRow("de_DE afternoon") << "de_DE" << kAfternoon << "SS 20.05.2013 15 04 05";
  QTest::newRow("de_DE midnight") << "de_DE" << kMidnight << "SS 21.05.2013";
  // Only "/" and ":" become blanks; other separators stay.
  QTest::newRow("fi_FI dots in the time") << "fi_FI" << kAfternoon << "SS 20.5.2013 15.04.05";
  QTest::newRow("zone name leading the time") << "zh_CN" << kAfternoon << "SS 2013 5 20 15 04 05";
  // Quoted letters in the locale's format stay in the name.
  QTest::newRow("quoted letters kept") << "bg_BG" << kAfternoon
                                       << QString::fromUtf8("SS 20.05.2013 г. 15 04 05 ч.");
}

void ShotNameTest::baseName() {
  QFETCH(QString, locale);
  QFETCH(QDateTime, when);
  QFETCH(QString, expected);
  QCOMPARE(ShotBaseName(when, QLocale(locale)), expected);
}

void ShotNameTest::sortableBaseName_data() {
  QTest::addColumn<QDateTime>("when");
  QTest::addColumn<QString>("expected");
  QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 12), QTime(16, 22, 33))
                             << "SS 2026-12-12 16-22-33";
  QTest::newRow("zeros kept") << QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7))
                              << "SS 2024-01-02 09-05-07";
  // Unlike the regional form, the sortable name keeps a midnight time.
  QTest::newRow("midnight keeps its time") << kMidnight << "SS 2013-05-21 00-00-00";
}

void ShotNameTest::sortableBaseName() {
  QFETCH(QDateTime, when);
  QFETCH(QString, expected);
  QCOMPARE(SortableShotBaseName(when), expected);
}

void ShotNameTest::sortableNamesSortByTime() {
  // Across a day, a month and a year boundary, and from a morning to an afternoon.
  const QList<QDateTime> times = {
      QDateTime(QDate(2025, 12, 31), QTime(9, 59, 59)),
      QDateTime(QDate(2025, 12, 31), QTime(10, 0, 0)),
      QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)),
      QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)),
      QDateTime(QDate(2026, 1, 31), QTime(13, 0, 0)),
      QDateTime(QDate(2026, 2, 1), QTime(1, 0, 0)),
      QDateTime(QDate(2026, 2, 10), QTime(1, 0, 0)),
  };
  QStringList names;
  // The names are built in reverse order, so the sort has to reorder them.
  for (auto when = times.crbegin(); when != times.crend(); ++when) {
    names << SortableShotBaseName(*when) + ".JPG";
  }
  names.sort();
  for (int i = 0; i < times.size(); ++i) {
    // With no locale given, the sortable names still parse, and sorting as plain strings must give
    // back the time order.
    QCOMPARE(ShotTimeFromName(names.at(i)), std::optional<QDateTime>(times.at(i)));
  }
}

void ShotNameTest::timeFromName_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QDateTime>("expected");  // invalid: not a shot
  const QDateTime none;
  const QDateTime sortable(QDate(2026, 12, 12), QTime(16, 22, 33));
  QTest::newRow("en_US regional") << "en_US" << "SS 5 20 2013 3 04 05 PM.JPG" << kAfternoon;
  QTest::newRow("en_US bitmap") << "en_US" << "SS 5 20 2013 3 04 05 PM.BMP" << kAfternoon;
  // A copy suffix of " (n)" before the extension keeps the shot's time.
  QTest::newRow("en_US copy") << "en_US" << "SS 5 20 2013 3 04 05 PM (2).JPG" << kAfternoon;
  QTest::newRow("en_US tenth copy") << "en_US" << "SS 5 20 2013 3 04 05 PM (10).BMP" << kAfternoon;
  QTest::newRow("en_US date alone") << "en_US" << "SS 5 21 2013.JPG" << kMidnight;
  QTest::newRow("en_US sortable") << "en_US" << "SS 2026-12-12 16-22-33.JPG" << sortable;
  QTest::newRow("de_DE regional") << "de_DE" << "SS 20.05.2013 15 04 05.JPG" << kAfternoon;
  QTest::newRow("de_DE date alone copy") << "de_DE" << "SS 21.05.2013 (3).BMP" << kMidnight;
  // A sortable name parses under any locale, here with a copy suffix.
  QTest::newRow("de_DE sortable copy") << "de_DE" << "SS 2026-12-12 16-22-33 (2).JPG" << sortable;
  // Shot-like names that this program never writes.
  QTest::newRow("small extension") << "en_US" << "SS 5 20 2013 3 04 05 PM.jpg" << none;
  QTest::newRow("other extension") << "en_US" << "SS 5 20 2013 3 04 05 PM.PNG" << none;
  QTest::newRow("no extension") << "en_US" << "SS 5 20 2013 3 04 05 PM" << none;
  QTest::newRow("temporary file") << "en_US" << "SS 5 20 2013 3 04 05 PM.JPG.tmp" << none;
  QTest::newRow("no prefix") << "en_US" << "5 20 2013 3 04 05 PM.JPG" << none;
  QTest::newRow("other prefix") << "en_US" << "XSS 5 20 2013 3 04 05 PM.JPG" << none;
  QTest::newRow("doubled blank") << "en_US" << "SS 5  20 2013 3 04 05 PM.JPG" << none;
  QTest::newRow("month 13") << "en_US" << "SS 13 20 2013 3 04 05 PM.JPG" << none;
  QTest::newRow("minute without zero") << "en_US" << "SS 5 20 2013 3 4 05 PM.JPG" << none;
  QTest::newRow("no AM or PM") << "en_US" << "SS 5 20 2013 3 04 05.JPG" << none;
  // Copy numbers start at 2 and have no leading zero, as FreeShotPath writes them.
  QTest::newRow("copy 1") << "en_US" << "SS 5 20 2013 3 04 05 PM (1).JPG" << none;
  QTest::newRow("copy 02") << "en_US" << "SS 5 20 2013 3 04 05 PM (02).JPG" << none;
  QTest::newRow("copy without blank") << "en_US" << "SS 5 20 2013 3 04 05 PM(2).JPG" << none;
  QTest::newRow("words after") << "en_US" << "SS 5 20 2013 3 04 05 PM copy.JPG" << none;
  // The builder writes midnight as the date alone, so a written-out midnight is refused.
  QTest::newRow("midnight written out") << "en_US" << "SS 5 21 2013 12 00 00 AM.JPG" << none;
  // The name must match the given locale's form.
  QTest::newRow("German name, US locale") << "en_US" << "SS 20.05.2013 15 04 05.JPG" << none;
  QTest::newRow("US name, German locale") << "de_DE" << "SS 5 20 2013 3 04 05 PM.JPG" << none;
  QTest::newRow("sortable without seconds") << "en_US" << "SS 2026-12-12 16-22.JPG" << none;
  // Sortable names need a valid date, a 24-hour time from 00 to 23, dashes, and every field padded
  // with zeros.
  QTest::newRow("sortable hour 24") << "en_US" << "SS 2026-12-12 24-00-00.JPG" << none;
  QTest::newRow("sortable February 30") << "en_US" << "SS 2026-02-30 16-22-33.JPG" << none;
  QTest::newRow("sortable with colons") << "en_US" << "SS 2026-12-12 16:22:33.JPG" << none;
  QTest::newRow("sortable without zero") << "en_US" << "SS 2026-12-12 6-22-33.JPG" << none;
  QTest::newRow("leftover of a shot") << "en_US" << "temp.jpg" << none;
}

void ShotNameTest::timeFromName() {
  QFETCH(QString, locale);
  QFETCH(QString, name);
  QFETCH(QDateTime, expected);
  const std::optional<QDateTime> when = ShotTimeFromName(name, QLocale(locale));
  // Presence is compared first, so an invalid expected value demands no result.
  QCOMPARE(when.has_value(), expected.isValid());
  if (when) QCOMPARE(*when, expected);
}

void ShotNameTest::everyBuiltNameGivesItsTimeBack_data() {
  QTest::addColumn<QString>("locale");
  for (const char* locale : {"en_US", "de_DE", "fi_FI", "zh_CN", "bg_BG"}) {
    QTest::newRow(locale) << locale;
  }
}

void ShotNameTest::everyBuiltNameGivesItsTimeBack() {
  QFETCH(QString, locale);
  const QLocale chosen(locale);
  // Every hour of a day at a few minutes and seconds: both halves of a 12-hour clock,
  // midnight and noon, one- and two-digit hours.
  for (int hour = 0; hour < 24; ++hour) {
    // Four times for each of 24 hours make 96 moments and 192 names per locale, covering midnight,
    // noon and one- and two-digit hours.
    for (const QTime time : {QTime(hour, 0, 0), QTime(hour, 0, 1), QTime(hour, 9, 30),
                             QTime(hour, 59, 59)}) {
      const QDateTime when(QDate(2026, 11, 3), time);
      for (const QString& base : {ShotBaseName(when, chosen), SortableShotBaseName(when)}) {
        // A copy suffix is added, so parsing must strip it as well.
        const QString name = base + " (2).JPG";
        QCOMPARE(ShotTimeFromName(name, chosen), std::optional<QDateTime>(when));
      }
    }
  }
}

void ShotNameTest::joinFolder_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no trailing slash") << "/home/u/Shots" << "/home/u/Shots/SS 1.JPG";
  QTest::newRow("trailing slash") << "/home/u/Shots/" << "/home/u/Shots/SS 1.JPG";
  // Extra trailing slashes are collapsed to one.
  QTest::newRow("doubled trailing slash") << "/home/u/Shots//" << "/home/u/Shots/SS 1.JPG";
  QTest::newRow("root") << "/" << "/SS 1.JPG";
  // A root typed twice still gives a single leading slash.
  QTest::newRow("root typed twice") << "//" << "/SS 1.JPG";
}

void ShotNameTest::joinFolder() {
  QFETCH(QString, folder);
  QFETCH(QString, expected);
  QCOMPARE(JoinFolder(folder, "SS 1.JPG"), expected);
}

void ShotNameTest::aTakenNameGetsTheNextNumber() {
  TestEnvironment env;
  // The folder is given with a trailing slash.
  const QString folder = env.root() + "/";
  const QString base = ShotBaseName(kAfternoon, QLocale("en_US"));
  // With nothing in the folder, the plain name is free.
  QCOMPARE(FreeShotPath(folder, base, ".JPG"), env.root() + "/" + base + ".JPG");
  QVERIFY(Touch(env.root() + "/" + base + ".JPG"));
  // Once the plain name is taken, numbering starts at 2.
  QCOMPARE(FreeShotPath(folder, base, ".JPG"), env.root() + "/" + base + " (2).JPG");
  QVERIFY(Touch(env.root() + "/" + base + " (2).JPG"));
  QCOMPARE(FreeShotPath(folder, base, ".JPG"), env.root() + "/" + base + " (3).JPG");
  // The other format's name is still free.
  QCOMPARE(FreeShotPath(folder, base, ".BMP"), env.root() + "/" + base + ".BMP");
}

// Naming needs only core types, so no GUI application is created.
QTEST_GUILESS_MAIN(ShotNameTest)
#include "test_shot_name.moc"
