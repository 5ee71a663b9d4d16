/*
 * Runs the program under several `--profile` names, headless or in a desktop session, and checks
 * that each profile keeps to its own settings file, shot folder, lock and window title. `init`
 * gives every test function and data row a fresh `TestEnvironment`, and `cleanup` drops it.
 * `setUp` writes a profile's settings so that it captures into `folder(name)`, and `shots` lists
 * what landed there. The tests start captures with `StartWithoutDisplay`, poll with
 * `DesktopSession::waitFor` until shots appear, end them with `Terminate`, and compare exit
 * statuses, the first stderr line and the files left in the config folder.
 */
#include <QDir>
#include <QImageReader>
#include <QtTest>

#include "support/desktop_session.h"
#include "support/program_run.h"
#include "support/test_env.h"

// Several camera set-ups of one user: each profile has its own settings file and its own
// capture, and captures beside the others.
class ProgramProfilesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void profilesCaptureSideBySideEachOnItsOwnSettings();
  void aSecondCaptureOfTheSameProfileIsRefusedAsWithoutProfiles();
  void aBadProfileNameIsRefusedBeforeAnythingStarts_data();
  void aBadProfileNameIsRefusedBeforeAnythingStarts();
  void twoWindowsOfTwoProfilesOnOneDisplay();

 private:
  // The empty profile has no name of its own, so callers pass "default" and its shots go to
  // "shots-default" under the environment root.
  QString folder(const QString& name) const { return env_->root() + "/shots-" + name; }
  QStringList shots(const QString& name) const {
    // Only files whose names begin with "SS " count as shots, listed in name order.
    return QDir(folder(name)).entryList({"SS *"}, QDir::Files, QDir::Name);
  }
  // Capture every 5 seconds from the test picture into the profile's own folder.
  void setUp(const QString& profile, const QList<QPair<QString, QString>>& more = {});

  // Reset in `cleanup` and rebuilt in `init`, so settings, runtime dir and shot folders never
  // carry over from one test or data row to the next.
  std::unique_ptr<TestEnvironment> env_;
};

void ProgramProfilesTest::init() { env_ = std::make_unique<TestEnvironment>(); }

void ProgramProfilesTest::cleanup() { env_.reset(); }

void ProgramProfilesTest::setUp(const QString& profile, const QList<QPair<QString, QString>>& more) {
  // The folder name falls back to "default", but `profile` itself goes to `writeSettings`
  // unchanged, so an empty profile writes the settings file that has no profile suffix.
  const QString name = profile.isEmpty() ? "default" : profile;
  QVERIFY(QDir().mkpath(folder(name)));
  // `more` is appended after the three base keys (camera, interval index, path).
  env_->writeSettings(QList<QPair<QString, QString>>{{"Camera", "test"}, {"OftenIndex", "1"},
                                                      {"Path", folder(name) + "/"}} + more,
                      profile);
}

void ProgramProfilesTest::profilesCaptureSideBySideEachOnItsOwnSettings() {
  setUp("");
  setUp("garden", {{"Height", "120"}, {"Width", "160"}});
  setUp("porch", {{"OptJPG", "False"}, {"Height", "480"}, {"Width", "640"}});
  // A snapshot taken before any capture starts, compared at the end to show that the garden
  // capture never writes to its settings file.
  const QByteArray gardenBefore = [&] {
    QFile file(env_->settingsFile("garden"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const std::unique_ptr<QProcess> standard = StartWithoutDisplay({"--headless"});
  const std::unique_ptr<QProcess> garden = StartWithoutDisplay({"--headless", "--profile", "garden"});
  // `--profile` comes before `--headless` here, so the order of the arguments must not matter.
  const std::unique_ptr<QProcess> porch = StartWithoutDisplay({"--profile", "porch", "--headless"});
  // With shots every 5 seconds, two shots from each of the three captures fit well within the
  // 120-second limit.
  const bool shotsOfEach = DesktopSession::waitFor([&] {
    return shots("default").size() >= 2 && shots("garden").size() >= 2 && shots("porch").size() >= 2;
  }, 120);
  const QStringList seen{shots("default").join(", "), shots("garden").join(", "), shots("porch").join(", ")};
  QVERIFY2(shotsOfEach, qPrintable(seen.join(" | ")));
  for (const QString& shot : shots("default")) {
    QVERIFY2(shot.endsWith(".JPG"), qPrintable(shot));
    QCOMPARE(QImageReader(folder("default") + "/" + shot).size(), QSize(240, 180));
  }
  for (const QString& shot : shots("garden")) {
    QVERIFY2(shot.endsWith(".JPG"), qPrintable(shot));
    QCOMPARE(QImageReader(folder("garden") + "/" + shot).size(), QSize(160, 120));
  }
  for (const QString& shot : shots("porch")) {
    // Porch has `OptJPG` set to False, so its shots are expected as BMP at the full 640x480.
    QVERIFY2(shot.endsWith(".BMP"), qPrintable(shot));
    QCOMPARE(QImageReader(folder("porch") + "/" + shot).size(), QSize(640, 480));
  }
  const ProgramRun standardEnd = Terminate(*standard);
  const ProgramRun gardenEnd = Terminate(*garden);
  const ProgramRun porchEnd = Terminate(*porch);
  QCOMPARE(standardEnd.status, 0);
  QCOMPARE(gardenEnd.status, 0);
  QCOMPARE(porchEnd.status, 0);
  // Each says at start what it does, and for which profile.
  QCOMPARE(standardEnd.err.section('\n', 0, 0), "capturing every 5 s from the test picture into " +
                                                    folder("default") + "/, JPEG 85, fitted into 240x320");
  // The first stderr line ends with "; profile NAME" only when a profile was given; the default
  // capture's line has no such suffix.
  QCOMPARE(gardenEnd.err.section('\n', 0, 0), "capturing every 5 s from the test picture into " +
                                                  folder("garden") + "/, JPEG 85, fitted into 160x120; profile garden");
  QCOMPARE(porchEnd.err.section('\n', 0, 0), "capturing every 5 s from the test picture into " + folder("porch") +
                                                 "/, BMP, fitted into 640x480; profile porch");
  // A capture reads its profile's file and writes nothing into it.
  QFile gardenFile(env_->settingsFile("garden"));
  QVERIFY(gardenFile.open(QIODevice::ReadOnly));
  QCOMPARE(gardenFile.readAll(), gardenBefore);
  // Exactly these three files: the default profile uses Tarnwick.ini and each named profile uses
  // Tarnwick-NAME.ini.
  QCOMPARE(QDir(env_->configHome() + "/Quorvan").entryList(QDir::Files),
           QStringList({"Tarnwick-garden.ini", "Tarnwick-porch.ini", "Tarnwick.ini"}));
}

// Whatever a second capture does without profiles (its status and its line), a second
// capture of one profile does the same, while the other profiles' captures go on.
void ProgramProfilesTest::aSecondCaptureOfTheSameProfileIsRefusedAsWithoutProfiles() {
  setUp("");
  setUp("garden");
  const std::unique_ptr<QProcess> standard = StartWithoutDisplay({"--headless"});
  const std::unique_ptr<QProcess> garden = StartWithoutDisplay({"--headless", "--profile", "garden"});
  // Each holds its lock once it writes its first shot at the latest.
  QVERIFY(DesktopSession::waitFor([&] { return !shots("default").isEmpty() && !shots("garden").isEmpty(); }, 60));
  // The refusal without profiles is the reference; the garden refusal must match its status and
  // stderr exactly and print nothing on stdout.
  const ProgramRun again = RunWithoutDisplay({"--headless"});
  const ProgramRun gardenAgain = RunWithoutDisplay({"--headless", "--profile", "garden"});
  QVERIFY2(again.status > 0, qPrintable(again.err));
  QVERIFY2(again.err.contains("already"), qPrintable(again.err));
  QCOMPARE(gardenAgain.status, again.status);
  QCOMPARE(gardenAgain.err, again.err);
  QCOMPARE(gardenAgain.out, QString());
  // A profile not yet capturing starts beside them.
  setUp("porch");
  const std::unique_ptr<QProcess> porch = StartWithoutDisplay({"--headless", "--profile", "porch"});
  QVERIFY(DesktopSession::waitFor([&] { return !shots("porch").isEmpty(); }, 60));
  // The refused second starts must not have disturbed any running capture: all three are still
  // running, and each ends with status 0.
  for (QProcess* running : {standard.get(), garden.get(), porch.get()}) {
    QCOMPARE(running->state(), QProcess::Running);
    QCOMPARE(Terminate(*running).status, 0);
  }
}

// Each row passes an unusable name: a blank, a path part, a dot, an empty value after "=", no
// value at all, or a slash. The rows cover window mode, `--headless` and `--shot`.
void ProgramProfilesTest::aBadProfileNameIsRefusedBeforeAnythingStarts_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("the window, a blank in the name") << QStringList{"--profile", "my garden"};
  QTest::newRow("--headless, a path") << QStringList{"--headless", "--profile", "../garden"};
  QTest::newRow("--shot, a dot") << QStringList{"--shot", "--profile", "garden.ini"};
  QTest::newRow("--headless, empty") << QStringList{"--headless", "--profile="};
  QTest::newRow("--headless, no name") << QStringList{"--headless", "--profile"};
  QTest::newRow("--headless, a slash") << QStringList{"--headless", "--profile", "a/b"};
}

void ProgramProfilesTest::aBadProfileNameIsRefusedBeforeAnythingStarts() {
  QFETCH(QStringList, arguments);
  setUp("");
  const QByteArray before = [&] {
    QFile file(env_->settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const ProgramRun run = RunWithoutDisplay(arguments);
  // Status 2, a single stderr line that starts with "tarnwick: " and mentions `--profile`, and
  // nothing on stdout.
  QCOMPARE(run.status, 2);
  QCOMPARE(run.out, QString());
  QCOMPARE(run.err.count('\n'), 1);
  QVERIFY2(run.err.startsWith("tarnwick: ") && run.err.contains("--profile"), qPrintable(run.err));
  // Nothing started: no lock, no settings file, no shot.
  QCOMPARE(QDir(env_->runtimeDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  // Only the settings file that `setUp` wrote is there; no profile file was created.
  QCOMPARE(QDir(env_->configHome() + "/Quorvan").entryList(QDir::Files), QStringList{"Tarnwick.ini"});
  QFile file(env_->settingsFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
  QCOMPARE(shots("default"), QStringList());
}

// Two windows on one display, each of its own profile, named after it; a second start of a
// profile's window brings that one forward and ends, as without profiles.
void ProgramProfilesTest::twoWindowsOfTwoProfilesOnOneDisplay() {
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  for (const QString& profile : {QString("garden"), QString("porch")}) {
    // Only the two named profiles get settings, so no Tarnwick.ini exists to be read or written.
    session.env().writeSettings({{"BackupSwitch", "Off"}, {"Camera", "test"}}, profile);
  }
  const QString binary = qEnvironmentVariable("TARNWICK_BINARY");
  QProcess* garden = session.startProgram(binary, {"--profile", "garden"});
  QProcess* porch = session.startProgram(binary, {"--profile", "porch"});
  QVERIFY(DesktopSession::waitFor([&] {
    return session.visibleWindows("Tarnwick (garden)").size() == 1 && session.visibleWindows("Tarnwick (porch)").size() == 1;
  }, 60));
  // The plain title must not be used once a profile is given.
  QCOMPARE(session.visibleWindows("Tarnwick"), QStringList());

  // A second start of the garden window must end by itself with exit code 0 within 30 seconds,
  // leave a single garden window, and leave both first processes running.
  QProcess* second = session.startProgram(binary, {"--profile", "garden"});
  QVERIFY(second->waitForFinished(30000));
  QCOMPARE(second->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second->exitCode(), 0);
  QCOMPARE(session.visibleWindows("Tarnwick (garden)").size(), 1);
  QCOMPARE(garden->state(), QProcess::Running);
  QCOMPARE(porch->state(), QProcess::Running);
  // Each window reads and writes only its own profile's file.
  QCOMPARE(QDir(session.env().configHome() + "/Quorvan").entryList(QDir::Files),
           QStringList({"Tarnwick-garden.ini", "Tarnwick-porch.ini"}));
}

// No application object is created here; every window is driven and inspected through the desktop
// session.
QTEST_GUILESS_MAIN(ProgramProfilesTest)
#include "test_program_profiles.moc"
