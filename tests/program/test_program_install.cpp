#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "core/product.h"
#include "support/desktop_session.h"

namespace {

// The "key=value" lines of a desktop entry or a unit file.
QMap<QString, QString> keyValues(const QString& path) {
  QFile file(path);
  QMap<QString, QString> values;
  if (!file.open(QIODevice::ReadOnly)) return values;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    const qsizetype equals = line.indexOf('=');
    if (equals > 0 && !line.startsWith('#')) values.insert(line.left(equals), line.mid(equals + 1));
  }
  return values;
}

struct Run {
  int status = -1;
  QString out;
  QString err;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Run result;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return result;
  result.status = process.exitCode();
  result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.err = QString::fromLocal8Bit(process.readAllStandardError());
  return result;
}

const QString kAppId = QString::fromLatin1(kApplicationId);

}  // namespace

// The program as `cmake --install` puts it into a prefix: every file that a desktop needs,
// each accepted by the tool that reads it, and the installed program at work.
class ProgramInstallTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void theTreeHoldsEveryFile_data();
  void theTreeHoldsEveryFile();
  void theDesktopEntryIsValidAndNamesWhatIsInstalled();
  void theMetainfoIsValidAndDescribesThisVersion();
  void theManPageRendersWithEveryOption();
  void theServiceRunsTheInstalledProgramHeadless();
  void systemdAcceptsTheUnits();
  void theInstalledProgramFindsItsDataAndWritesItsEntry_data();
  void theInstalledProgramFindsItsDataAndWritesItsEntry();

 private:
  QString installed(const QString& relative) const { return prefix_.filePath(relative); }

  QTemporaryDir prefix_;
};

void ProgramInstallTest::initTestCase() {
  QVERIFY(prefix_.isValid());
  const Run install = run(CMAKE_COMMAND, {"--install", TARNWICK_BUILD_DIR, "--prefix", prefix_.path()});
  QVERIFY2(install.status == 0, qPrintable(install.out + install.err));
}

void ProgramInstallTest::theTreeHoldsEveryFile_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("iconSize");  // 0: not an icon
  QTest::newRow("program") << "bin/tarnwick" << 0;
  QTest::newRow("menu entry") << "share/applications/" + kAppId + ".desktop" << 0;
  QTest::newRow("metainfo") << "share/metainfo/" + kAppId + ".metainfo.xml" << 0;
  QTest::newRow("man page") << "share/man/man1/tarnwick.1.gz" << 0;
  QTest::newRow("user service") << "lib/systemd/user/tarnwick.service" << 0;
  QTest::newRow("user service of a profile") << "lib/systemd/user/tarnwick@.service" << 0;
  QTest::newRow("licence") << "share/doc/tarnwick/copyright" << 0;
  QTest::newRow("changelog") << "share/doc/tarnwick/changelog.Debian.gz" << 0;
  // Every size the program's own icon comes in.
  const QDir icons(TARNWICK_SOURCE_DIR "/src/desktop/icons");
  for (const QString& name : icons.entryList({"tarnwick-*.png"}, QDir::Files)) {
    const int size = QRegularExpression("(\\d+)").match(name).captured(1).toInt();
    QTest::addRow("icon %d", size) << QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)
                                   << size;
  }
}

void ProgramInstallTest::theTreeHoldsEveryFile() {
  QFETCH(QString, path);
  QFETCH(int, iconSize);
  const QFileInfo file(installed(path));
  QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
  if (path.startsWith("bin/")) QVERIFY(file.isExecutable());
  if (iconSize > 0) QCOMPARE(QImage(file.filePath()).size(), QSize(iconSize, iconSize));
  if (path.endsWith(".gz")) {
    // gzip at its highest level (extra flags 2), with neither a file name (flag 8) nor a time
    // in the header, as Debian's policy asks.
    QFile gz(file.filePath());
    QVERIFY(gz.open(QIODevice::ReadOnly));
    const QByteArray header = gz.read(10);
    QCOMPARE(header.left(2), QByteArray("\x1f\x8b"));
    QCOMPARE(header[3] & 0x08, 0);
    QCOMPARE(header.mid(4, 4), QByteArray(4, '\0'));
    QCOMPARE(int(header[8]), 2);
  }
}

void ProgramInstallTest::theDesktopEntryIsValidAndNamesWhatIsInstalled() {
  const QString entry = installed("share/applications/" + kAppId + ".desktop");
  const Run validate = run("desktop-file-validate", {entry});
  QCOMPARE(validate.status, 0);
  QVERIFY2(validate.out.isEmpty() && validate.err.isEmpty(), qPrintable(validate.out + validate.err));
  const QMap<QString, QString> keys = keyValues(entry);
  QVERIFY(QFileInfo(installed("bin/" + keys.value("Exec").section(' ', 0, 0))).isExecutable());
  QCOMPARE(keys.value("Icon"), kAppId);
}

void ProgramInstallTest::theMetainfoIsValidAndDescribesThisVersion() {
  const QString metainfo = installed("share/metainfo/" + kAppId + ".metainfo.xml");
  const Run validate = run("appstreamcli", {"validate", "--no-net", metainfo});
  QVERIFY2(validate.status == 0, qPrintable(validate.out + validate.err));

  QFile file(metainfo);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString id, launchable, newestRelease;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"id") id = xml.readElementText();
    if (xml.name() == u"launchable") launchable = xml.readElementText();
    if (xml.name() == u"release" && newestRelease.isEmpty()) {
      newestRelease = xml.attributes().value("version").toString();
    }
  }
  QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  QCOMPARE(id, kAppId);
  QCOMPARE(launchable, kAppId + ".desktop");
  const Run version = run(installed("bin/tarnwick"), {"--version"});
  QCOMPARE(version.out, "tarnwick " + newestRelease + "\n");
}

void ProgramInstallTest::theManPageRendersWithEveryOption() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C");
  environment.insert("MANWIDTH", "80");
  environment.insert("MANPAGER", "cat");
  const Run man = run("man", {"--warnings", "-l", installed("share/man/man1/tarnwick.1.gz")}, environment);
  QCOMPARE(man.status, 0);
  QVERIFY2(man.err.isEmpty(), qPrintable(man.err));
  QVERIFY2(man.out.contains("Tarnwick " + QString::fromLatin1(kVersion)), qPrintable(man.out));
  const QString synopsis = man.out.section("SYNOPSIS", 1).section("DESCRIPTION", 0, 0);
  QVERIFY(!synopsis.isEmpty());

  // Every option the program knows is in the synopsis.
  const Run help = run(installed("bin/tarnwick"), {"--help"});
  QCOMPARE(help.status, 0);
  QStringList options;
  for (const QRegularExpressionMatch& match : QRegularExpression("(?<!\\w)(--?[a-z][a-z-]*)").globalMatch(help.out)) {
    options << match.captured(1);
  }
  QVERIFY(options.contains("--version"));
  for (const QString& option : options) {
    QVERIFY2(synopsis.contains(QRegularExpression(QRegularExpression::escape(option) + "\\b")), qPrintable(option));
  }
}

void ProgramInstallTest::theServiceRunsTheInstalledProgramHeadless() {
  const QMap<QString, QString> keys = keyValues(installed("lib/systemd/user/tarnwick.service"));
  QCOMPARE(keys.value("ExecStart"), installed("bin/tarnwick") + " --headless");
  QCOMPARE(keys.value("WantedBy"), QString("default.target"));
  // Restarted when it fails, not when capture already runs (status 3).
  QCOMPARE(keys.value("Restart"), QString("on-failure"));
  QCOMPARE(keys.value("RestartPreventExitStatus"), QString("3"));
  // The template for profiles is the same service with the instance's profile.
  QMap<QString, QString> profiles = keyValues(installed("lib/systemd/user/tarnwick@.service"));
  QCOMPARE(profiles.take("ExecStart"), installed("bin/tarnwick") + " --headless --profile %i");
  QCOMPARE(profiles.take("Description"), keys.value("Description") + ", profile %i");
  QMap<QString, QString> rest = keys;
  rest.remove("ExecStart");
  rest.remove("Description");
  QCOMPARE(profiles, rest);
}

// systemd reads both units without a complaint (the template as an instance of it), with
// the program and the man page they name in the installed tree.
void ProgramInstallTest::systemdAcceptsTheUnits() {
  const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
  if (analyze.isEmpty()) QSKIP("systemd-analyze (systemd) is not installed");
  const QString runtime = prefix_.filePath("runtime");
  QVERIFY(QDir().mkpath(runtime));
  QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", runtime);
  environment.insert("MANPATH", installed("share/man"));
  const Run verify = run(analyze, {"verify", "--user", "--man=yes", installed("lib/systemd/user/tarnwick.service"),
                                   installed("lib/systemd/user/tarnwick@.service")},
                         environment);
  QVERIFY2(verify.status == 0 && verify.err.isEmpty(), qPrintable(verify.out + verify.err));
}

void ProgramInstallTest::theInstalledProgramFindsItsDataAndWritesItsEntry_data() {
  QTest::addColumn<QString>("where");
  QTest::newRow("XDG_DATA_HOME") << "home";
  QTest::newRow("the second of XDG_DATA_DIRS") << "dirs";
}

void ProgramInstallTest::theInstalledProgramFindsItsDataAndWritesItsEntry() {
  QFETCH(QString, where);
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  // A skin that paints the window's background, in the data folder under test.
  const QString dataDirs = session.env().root() + "/share-a:" + session.env().root() + "/share-b";
  const QString data = where == "home" ? session.env().dataHome() : session.env().root() + "/share-b";
  QVERIFY(QDir().mkpath(data + "/tarnwick/x"));
  QFile skin(data + "/tarnwick/x/o.cjs");
  QVERIFY(skin.open(QIODevice::WriteOnly));
  skin.write("#Form1 { background-color: rgb(200, 40, 160); }\n");
  skin.close();
  session.writeSettings({{"BackupSwitch", "Off"}});
  const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
  qputenv("XDG_DATA_DIRS", dataDirs.toUtf8());
  session.startProgram(installed("bin/tarnwick"));
  qputenv("XDG_DATA_DIRS", savedDirs);
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();

  const QColor skinned(200, 40, 160);
  QColor seen;
  const bool painted = DesktopSession::waitFor([&] {
    const QImage picture = session.windowPicture(window);
    // Below the menu bar, above the first frame of the 529-pixel design area.
    seen = picture.isNull() ? QColor()
                            : picture.pixelColor(3, picture.height() - 529 - DesktopSession::kStatusBarHeight + 3);
    return seen == skinned;
  });
  QVERIFY2(painted, qPrintable(seen.name()));

  // The window's class is the one the menu entry names, so a desktop matches them.
  const QMap<QString, QString> entry = keyValues(installed("share/applications/" + kAppId + ".desktop"));
  QVERIFY2(session.run("xprop", {"-id", window, "WM_CLASS"}).endsWith("\"" + entry.value("StartupWMClass") + "\""),
           qPrintable(session.run("xprop", {"-id", window, "WM_CLASS"})));

  // Ticking "Load this software on startup" (Check3: Frame6 at 120, 5970 twips and the box
  // at 240, 300 inside it) writes an entry that starts the installed program.
  session.clickInDesign(window, QPoint(120 / 15 + 240 / 15 + 8, 5970 / 15 + 300 / 15 + 9));
  const QString autostart = session.env().configHome() + "/autostart/tarnwick.desktop";
  QVERIFY(DesktopSession::waitFor([&] { return QFileInfo::exists(autostart); }));
  const QMap<QString, QString> keys = keyValues(autostart);
  QCOMPARE(keys.value("Exec"), "\"" + installed("bin/tarnwick") + "\"");
  QCOMPARE(keys.value("Icon"), entry.value("Icon"));
  QVERIFY(!keys.value("Comment").isEmpty());
}

QTEST_GUILESS_MAIN(ProgramInstallTest)
#include "test_program_install.moc"
