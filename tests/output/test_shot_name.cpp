#include <QtTest>

#include "output/shot_name.h"
#include "support/test_env.h"

namespace {

const QDateTime kAfternoon(QDate(2013, 5, 20), QTime(15, 4, 5));
const QDateTime kMidnight(QDate(2013, 5, 21), QTime(0, 0, 0));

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
  void joinFolder_data();
  void joinFolder();
  void aTakenNameGetsTheNextNumber();
};

void ShotNameTest::baseName_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QDateTime>("when");
  QTest::addColumn<QString>("expected");
  QTest::newRow("en_US afternoon") << "en_US" << kAfternoon << "SS 5 20 2013 3 04 05 PM";
  QTest::newRow("en_US midnight") << "en_US" << kMidnight << "SS 5 21 2013";
  QTest::newRow("en_US one second past midnight")
      << "en_US" << QDateTime(QDate(2013, 5, 21), QTime(0, 0, 1)) << "SS 5 21 2013 12 00 01 AM";
  QTest::newRow("en_US morning, new year")
      << "en_US" << QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7)) << "SS 1 2 2024 9 05 07 AM";
  QTest::newRow("de_DE afternoon") << "de_DE" << kAfternoon << "SS 20.05.2013 15 04 05";
  QTest::newRow("de_DE midnight") << "de_DE" << kMidnight << "SS 21.05.2013";
  // Only "/" and ":" become blanks; other separators stay.
  QTest::newRow("fi_FI dots in the time") << "fi_FI" << kAfternoon << "SS 20.5.2013 15.04.05";
  QTest::newRow("zone name leading the time") << "zh_CN" << kAfternoon << "SS 2013 5 20 15 04 05";
  QTest::newRow("quoted letters kept") << "bg_BG" << kAfternoon
                                       << QString::fromUtf8("SS 20.05.2013 г. 15 04 05 ч.");
}

void ShotNameTest::baseName() {
  QFETCH(QString, locale);
  QFETCH(QDateTime, when);
  QFETCH(QString, expected);
  QCOMPARE(ShotBaseName(when, QLocale(locale)), expected);
}

void ShotNameTest::joinFolder_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no trailing slash") << "/home/u/Shots" << "/home/u/Shots/SS 1.JPG";
  QTest::newRow("trailing slash") << "/home/u/Shots/" << "/home/u/Shots/SS 1.JPG";
  QTest::newRow("doubled trailing slash") << "/home/u/Shots//" << "/home/u/Shots/SS 1.JPG";
  QTest::newRow("root") << "/" << "/SS 1.JPG";
  QTest::newRow("root typed twice") << "//" << "/SS 1.JPG";
}

void ShotNameTest::joinFolder() {
  QFETCH(QString, folder);
  QFETCH(QString, expected);
  QCOMPARE(JoinFolder(folder, "SS 1.JPG"), expected);
}

void ShotNameTest::aTakenNameGetsTheNextNumber() {
  TestEnvironment env;
  const QString folder = env.root() + "/";
  const QString base = ShotBaseName(kAfternoon, QLocale("en_US"));
  QCOMPARE(FreeShotPath(folder, base, ".JPG"), env.root() + "/" + base + ".JPG");
  QVERIFY(Touch(env.root() + "/" + base + ".JPG"));
  QCOMPARE(FreeShotPath(folder, base, ".JPG"), env.root() + "/" + base + " (2).JPG");
  QVERIFY(Touch(env.root() + "/" + base + " (2).JPG"));
  QCOMPARE(FreeShotPath(folder, base, ".JPG"), env.root() + "/" + base + " (3).JPG");
  // The other format's name is still free.
  QCOMPARE(FreeShotPath(folder, base, ".BMP"), env.root() + "/" + base + ".BMP");
}

QTEST_GUILESS_MAIN(ShotNameTest)
#include "test_shot_name.moc"
