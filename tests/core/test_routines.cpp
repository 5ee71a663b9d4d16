#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "core/routines.h"
#include "core/twips.h"
#include "support/test_env.h"

// Stands in for the desktop's browser: records the addresses it is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

class RoutinesTest : public QObject {
  Q_OBJECT

 private slots:
  void formatSeconds_data();
  void formatSeconds();
  void twipsToPixels_data();
  void twipsToPixels();
  void desktopPathEndsWithSeparator();
  void fileTests_data();
  void fileTests();
  void killFileWithWildcards();
  void optionalFileFolders_data();
  void optionalFileFolders();
  void findOptionalFileTakesTheFirstFolderThatHoldsIt_data();
  void findOptionalFileTakesTheFirstFolderThatHoldsIt();
  void killFileIgnoresFailures();
  void homePageOnlyOnSeven_data();
  void homePageOnlyOnSeven();
};

void RoutinesTest::formatSeconds_data() {
  QTest::addColumn<int>("seconds");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << 0 << "00:00:00";
  QTest::newRow("59") << 59 << "00:00:59";
  QTest::newRow("3725") << 3725 << "01:02:05";
  QTest::newRow("one day less a second") << 86399 << "23:59:59";
  QTest::newRow("a whole day") << 86400 << "00:00:00";
  QTest::newRow("a day and a minute") << 86460 << "00:01:00";
  QTest::newRow("a second past the count") << -1 << "00:00:01";
}

void RoutinesTest::formatSeconds() {
  QFETCH(int, seconds);
  QFETCH(QString, text);
  QCOMPARE(FormatSeconds(seconds), text);
}

void RoutinesTest::twipsToPixels_data() {
  QTest::addColumn<int>("twips");
  QTest::addColumn<int>("pixels");
  QTest::newRow("a whole pixel") << 300 << 20;
  QTest::newRow("two thirds rounds up") << 700 << 47;
  QTest::newRow("one third rounds down") << 2905 << 194;
  QTest::newRow("zero") << 0 << 0;
}

void RoutinesTest::twipsToPixels() {
  QFETCH(int, twips);
  QFETCH(int, pixels);
  QCOMPARE(TwipsToPixels(twips), pixels);
}

void RoutinesTest::desktopPathEndsWithSeparator() {
  TestEnvironment env;
  QCOMPARE(GetDesktopPath(), env.home() + "/Desktop/");
}

void RoutinesTest::fileTests_data() {
  QTest::addColumn<QString>("relative");
  QTest::addColumn<bool>("exists");
  QTest::addColumn<bool>("directory");
  QTest::newRow("file") << "a.txt" << true << false;
  QTest::newRow("folder") << "sub" << true << true;
  QTest::newRow("folder with slash") << "sub/" << true << true;
  QTest::newRow("missing") << "nothing" << false << false;
  QTest::newRow("under a file") << "a.txt/x" << false << false;
  QTest::newRow("empty") << "" << false << false;
}

void RoutinesTest::fileTests() {
  QFETCH(QString, relative);
  QFETCH(bool, exists);
  QFETCH(bool, directory);
  QTemporaryDir dir;
  QFile file(dir.filePath("a.txt"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  QVERIFY(QDir(dir.path()).mkdir("sub"));
  const QString path = relative.isEmpty() ? QString() : dir.path() + "/" + relative;
  QCOMPARE(FileExists(path), exists);
  QCOMPARE(IsDirectory(path), directory);
}

void RoutinesTest::killFileWithWildcards() {
  QTemporaryDir dir;
  for (const char* name : {"temp.bmp", "temp.jpg", "keep.txt", "SS 1.JPG", "SS 2.JPG"}) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  KillFile(dir.filePath("SS *.JPG"));
  KillFile(dir.filePath("temp.bmp"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"keep.txt", "temp.jpg"}));
}

void RoutinesTest::killFileIgnoresFailures() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("folder"));
  KillFile(dir.filePath("missing.bmp"));
  KillFile(dir.filePath("no-such-folder/temp.bmp"));
  KillFile(dir.filePath("folder"));  // a folder is not a file: left alone
  QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
}

void RoutinesTest::optionalFileFolders_data() {
  QTest::addColumn<QString>("dataHome");  // "-" leaves the variable unset
  QTest::addColumn<QString>("dataDirs");
  QTest::addColumn<QStringList>("afterTheProgram");  // "~" is HOME
  QTest::newRow("unset: the standard folders")
      << "-" << "-" << QStringList{"~/.local/share/tarnwick", "/usr/local/share/tarnwick", "/usr/share/tarnwick"};
  QTest::newRow("set: in their order")
      << "/data/home" << "/data/one:/data/two"
      << QStringList{"/data/home/tarnwick", "/data/one/tarnwick", "/data/two/tarnwick"};
}

void RoutinesTest::optionalFileFolders() {
  QFETCH(QString, dataHome);
  QFETCH(QString, dataDirs);
  QFETCH(QStringList, afterTheProgram);
  TestEnvironment env;
  const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
  const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
  const auto set = [](const char* name, const QString& value) {
    if (value == "-") {
      qunsetenv(name);
    } else {
      qputenv(name, value.toUtf8());
    }
  };
  set("XDG_DATA_HOME", dataHome);
  set("XDG_DATA_DIRS", dataDirs);
  const QStringList folders = OptionalFileFolders();
  set("XDG_DATA_HOME", savedHome.isNull() ? "-" : QString::fromUtf8(savedHome));
  set("XDG_DATA_DIRS", savedDirs.isNull() ? "-" : QString::fromUtf8(savedDirs));

  QStringList expected{QCoreApplication::applicationDirPath()};
  for (const QString& folder : afterTheProgram) expected << QString(folder).replace("~", env.home());
  QCOMPARE(folders, expected);
}

void RoutinesTest::findOptionalFileTakesTheFirstFolderThatHoldsIt_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("holders");  // of the folders a, b, c
  QTest::addColumn<QString>("found");        // "" for none
  QTest::newRow("only in the last") << "HAND-M.CUR" << QStringList{"c"} << "c/HAND-M.CUR";
  QTest::newRow("in two: the first of them") << "HAND-M.CUR" << QStringList{"b", "c"} << "b/HAND-M.CUR";
  QTest::newRow("a path under a folder") << "x/o.cjs" << QStringList{"b"} << "b/x/o.cjs";
  QTest::newRow("a folder") << "Splash/" << QStringList{"a", "c"} << "a/Splash";
  QTest::newRow("nowhere") << "HAND-M.CUR" << QStringList{} << "";
}

void RoutinesTest::findOptionalFileTakesTheFirstFolderThatHoldsIt() {
  QFETCH(QString, name);
  QFETCH(QStringList, holders);
  QFETCH(QString, found);
  QTemporaryDir root;
  const bool folder = name.endsWith('/');
  if (folder) name.chop(1);
  for (const QString& holder : holders) {
    const QString path = root.filePath(holder + "/" + name);
    if (folder) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }
  const QStringList folders{root.filePath("a"), root.filePath("b"), root.filePath("c")};
  QCOMPARE(FindOptionalFile(name, folders), found.isEmpty() ? QString() : root.filePath(found));
}

void RoutinesTest::homePageOnlyOnSeven_data() {
  QTest::addColumn<int>("draw");
  QTest::addColumn<bool>("opens");
  QTest::newRow("1") << 1 << false;
  QTest::newRow("7") << 7 << true;
  QTest::newRow("100") << 100 << false;
}

void RoutinesTest::homePageOnlyOnSeven() {
  QFETCH(int, draw);
  QFETCH(bool, opens);
  UrlRecorder browser;
  QDesktopServices::setUrlHandler("https", &browser, "open");
  QCOMPARE(MaybeOpenHomePage([draw] { return draw; }), opens);
  QDesktopServices::unsetUrlHandler("https");
  QCOMPARE(browser.opened, opens ? QList<QUrl>{QUrl(kHomePage)} : QList<QUrl>{});
}

QTEST_MAIN(RoutinesTest)
#include "test_routines.moc"
