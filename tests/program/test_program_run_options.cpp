/*
 * Runs the program as a separate process with per-run options (--headless, --shot, --list-cameras)
 * and checks what that run leaves behind: shots in a folder, standard output and error, and exit
 * status. init writes a settings file that names a missing camera and keeps its bytes in before_,
 * so each test can prove afterwards that the options changed only the run and never the file.
 * cleanup drops the environment. withCameras builds the process environment under which fake
 * cameras, described by the test, appear to GStreamer. The camera-list tests and the --camera test
 * run the program under that environment.
 */
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QtTest>

#include "support/desktop_session.h"
#include "support/program_run.h"
#include "support/test_env.h"

namespace {

// The first value of a JPEG file's first quantization table (after its DQT marker).
int firstQuantizer(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  // The first occurrence anywhere in the file is taken. A missing marker, or a file that ends
  // before the first value, yields -1, which never equals an expected quantizer.
  const qsizetype marker = bytes.indexOf("\xFF\xDB");
  // Marker, length (2 bytes), precision and table number (1 byte), then the values.
  return marker < 0 || marker + 5 >= bytes.size() ? -1 : quint8(bytes[marker + 5]);
}

}  // namespace

// The options of one run of --headless or --shot change that run and no stored setting; the
// camera list names the cameras as --camera and the Camera setting take them.
class ProgramRunOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void theOptionsChangeOneCaptureAndLeaveTheFileAsItWas();
  void theOptionsChangeOneShot();
  void aWrongValueIsRefusedBeforeAnythingStarts_data();
  void aWrongValueIsRefusedBeforeAnythingStarts();
  void theCameraListNamesWhatTheSystemSees_data();
  void theCameraListNamesWhatTheSystemSees();
  void aListedCameraIsTakenByItsName();

 private:
  // The folder the stored Path setting points at. Tests expect it to stay empty, showing that a
  // run's --folder took its place.
  QString stored() const { return env_->root() + "/stored"; }
  QString fileText() const;
  // The environment in which GStreamer's device monitor lists these cameras.
  static QProcessEnvironment withCameras(const QString& cameras);

  std::unique_ptr<TestEnvironment> env_;
  QByteArray before_;
};

void ProgramRunOptionsTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(stored()));
  // A camera that is not there: only --camera makes a shot possible.
  env_->writeSettings({{"Camera", "Missing Cam"}, {"OftenIndex", "2"}, {"Path", stored() + "/"}, {"Slider1", "70"}});
  // Read only after writeSettings, so any later write by the program shows up as a difference.
  before_ = fileText().toUtf8();
}

void ProgramRunOptionsTest::cleanup() { env_.reset(); }

QString ProgramRunOptionsTest::fileText() const {
  QFile file(env_->settingsFile());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<none>");
}

QProcessEnvironment ProgramRunOptionsTest::withCameras(const QString& cameras) {
  // Starts empty and carries only these two variables.
  QProcessEnvironment environment;
  environment.insert("GST_PLUGIN_PATH", qEnvironmentVariable("TARNWICK_FAKE_CAMERA_PLUGINS"));
  environment.insert("TARNWICK_FAKE_CAMERAS", cameras);
  return environment;
}

void ProgramRunOptionsTest::theOptionsChangeOneCaptureAndLeaveTheFileAsItWas() {
  const QString run = env_->root() + "/run";
  QVERIFY(QDir().mkpath(run));
  // Taken before the run, so that a rewrite with identical content is still caught.
  const QDateTime written = QFileInfo(env_->settingsFile()).lastModified();
  const std::unique_ptr<QProcess> program = StartWithoutDisplay(
      {"--headless", "--folder", run, "--interval", "5", "--camera", "test", "--size", "400x240", "--format", "bmp"});
  // Shots are the files whose names start with "SS ", listed in name order.
  const auto shots = [&] { return QDir(run).entryList({"SS *"}, QDir::Files, QDir::Name); };
  // Standard error is read only when it has to tell why: its first line is checked below.
  if (!DesktopSession::waitFor([&] { return shots().size() >= 3; }, 90)) {
    // On timeout the failure message lists the shots found so far and the program's standard
    // error.
    QFAIL(qPrintable(shots().join(", ") + program->readAllStandardError()));
  }
  // A headless run goes on until it is stopped; even when ended this way its status must be 0.
  const ProgramRun end = Terminate(*program);
  QCOMPARE(end.status, 0);
  // The first stderr line sums up the run's options: interval, source, folder with a trailing
  // slash, format in capitals, and the size box.
  QCOMPARE(end.err.section('\n', 0, 0),
           "capturing every 5 s from the test picture into " + run + "/, BMP, fitted into 400x240");

  QList<QDateTime> taken;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (const QString& name : shots()) {
    QVERIFY2(name.endsWith(".BMP"), qPrintable(name));
    // The 640x480 test picture fitted into 400 pixels of width and 240 of height.
    QCOMPARE(QImageReader(run + "/" + name).size(), QSize(320, 240));
    // The slice drops the 3-character "SS " prefix and the 4-character ".BMP" suffix (7 in all),
    // leaving the time, which is parsed with an English AM/PM.
    taken << english.toDateTime(name.mid(3, name.size() - 7), "M d yyyy h mm ss AP");
  }
  std::sort(taken.begin(), taken.end());
  for (qsizetype i = 1; i < taken.size(); ++i) {
    const qint64 spacing = taken[i - 1].secsTo(taken[i]);
    // The interval is 5 s. Names carry whole seconds, so some slack for rounding and a late
    // capture is allowed.
    QVERIFY2(spacing >= 4 && spacing <= 8, qPrintable(QString::number(spacing)));
  }
  // Hidden files count too, so the stored folder must hold nothing at all.
  QCOMPARE(QDir(stored()).entryList(QDir::Files | QDir::Hidden), QStringList());
  // Byte for byte as it was, and not even written again.
  QCOMPARE(fileText().toUtf8(), before_);
  QCOMPARE(QFileInfo(env_->settingsFile()).lastModified(), written);
}

void ProgramRunOptionsTest::theOptionsChangeOneShot() {
  const QString run = env_->root() + "/run";
  QVERIFY(QDir().mkpath(run));
  QList<int> quantizers;
  // Two runs at the extremes of quality, so the quantizer must move between them.
  for (const QString quality : {"5", "100"}) {
    const ProgramRun shot = RunWithoutDisplay(
        {"--shot", "--folder", run, "--camera", "test", "--size", "200x200", "--format", "jpg", "--quality", quality});
    QCOMPARE(shot.status, 0);
    // --shot prints the path of the saved file on standard output.
    const QString path = shot.out.trimmed();
    QCOMPARE(QFileInfo(path).path(), run);
    QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
    // The 4:3 test picture fitted into 200x200 keeps the full width, so 200x150.
    QCOMPARE(QImageReader(path).size(), QSize(200, 150));
    quantizers << firstQuantizer(path);
  }
  // The encoder's quantizer follows the run's quality (the stored one is 70): the first of
  // the standard luminance table, 16, scaled by 5000 / 5 %, and 1 at quality 100.
  QCOMPARE(quantizers, QList<int>({160, 1}));
  QCOMPARE(QDir(stored()).entryList(QDir::Files | QDir::Hidden), QStringList());
  QCOMPARE(fileText().toUtf8(), before_);
  // Without the options, the stored settings hold: the stored camera is missing.
  const ProgramRun plain = RunWithoutDisplay({"--shot"});
  QVERIFY(plain.status != 0);
  QVERIFY2(plain.err.contains("Missing Cam"), qPrintable(plain.err));
}

void ProgramRunOptionsTest::aWrongValueIsRefusedBeforeAnythingStarts_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("says");
  // Each row pairs one bad command line with a fragment of the single error line it must produce.
  QTest::newRow("--folder names a file") << QStringList{"--headless", "--folder", QCoreApplication::applicationFilePath()}
                                         << "is not a folder";
  QTest::newRow("--interval not in the list") << QStringList{"--headless", "--interval", "7"} << "--interval takes one of";
  QTest::newRow("--interval with --shot") << QStringList{"--shot", "--interval", "5"} << "--interval goes with --headless";
  QTest::newRow("--camera of another kind") << QStringList{"--headless", "--camera", "ftp://cam"} << "is no camera";
  QTest::newRow("--camera, an empty name") << QStringList{"--shot", "--camera", ""} << "--camera needs a camera";
  QTest::newRow("--size with one number") << QStringList{"--shot", "--size", "640"} << "--size takes WIDTHxHEIGHT";
  // A height of 30000 is beyond what --size accepts, though the form is right.
  QTest::newRow("--size too large") << QStringList{"--headless", "--size", "640x30000"} << "--size takes WIDTHxHEIGHT";
  QTest::newRow("--format png") << QStringList{"--shot", "--format", "png"} << "--format takes jpg or bmp";
  QTest::newRow("--quality over 100") << QStringList{"--headless", "--quality", "101"} << "--quality takes a whole number";
  QTest::newRow("--quality without a value") << QStringList{"--shot", "--quality"} << "Missing value after '--quality'";
  // Run options without --headless or --shot are refused too.
  QTest::newRow("an option of a run with the window") << QStringList{"--folder", "/tmp"} << "goes with --headless or --shot";
  // A valid --camera does not hide a wrong --format later on the line.
  QTest::newRow("a right value beside a wrong one")
      << QStringList{"--headless", "--camera", "test", "--format", "gif"} << "--format takes jpg or bmp";
}

void ProgramRunOptionsTest::aWrongValueIsRefusedBeforeAnythingStarts() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, says);
  const ProgramRun run = RunWithoutDisplay(arguments);
  // Status 2 marks refused arguments: nothing goes to stdout, and exactly one line goes to stderr.
  QCOMPARE(run.status, 2);
  QCOMPARE(run.out, QString());
  QCOMPARE(run.err.count('\n'), 1);
  QVERIFY2(run.err.startsWith("tarnwick: ") && run.err.contains(says), qPrintable(run.err));
  // The runtime folder stays empty, so the refusal came before any lock or other runtime file was
  // made.
  QCOMPARE(QDir(env_->runtimeDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  QCOMPARE(QDir(stored()).entryList(QDir::Files | QDir::Hidden), QStringList());
  QCOMPARE(fileText().toUtf8(), before_);
}

void ProgramRunOptionsTest::theCameraListNamesWhatTheSystemSees_data() {
  QTest::addColumn<QString>("cameras");  // TARNWICK_FAKE_CAMERAS
  QTest::addColumn<QString>("listed");
  // Each fake camera line holds tab-separated fields: name, caps, pipeline, then a device that may
  // be empty.
  const QString raw = "\tvideo/x-raw,width=320,height=240,framerate=30/1\tvideotestsrc is-live=true\t";
  // With no fake camera, only the built-in test picture is listed. Its first column, "test", is
  // what --camera takes.
  QTest::newRow("no camera") << "" << "test\tTest picture\n";
  QTest::newRow("two cameras, one with a device that has no link")
      << "Acme Desk Cam" + raw + "/dev/video7\nWindow Cam" + raw + "\n"
      << "Acme Desk Cam\tAcme Desk Cam\nWindow Cam\tWindow Cam\ntest\tTest picture\n";
}

void ProgramRunOptionsTest::theCameraListNamesWhatTheSystemSees() {
  QFETCH(QString, cameras);
  QFETCH(QString, listed);
  // Each listed line is the value for --camera, a tab, then the label; the test picture comes
  // last.
  const ProgramRun run = RunWithoutDisplay({"--list-cameras"}, withCameras(cameras));
  QCOMPARE(run.status, 0);
  QCOMPARE(run.out, listed);
  QCOMPARE(run.err, QString());
}

void ProgramRunOptionsTest::aListedCameraIsTakenByItsName() {
  const QString raw = "\tvideo/x-raw,width=320,height=240,framerate=30/1\t";
  const QString solid = "videotestsrc is-live=true pattern=solid-color foreground-color=";
  const QProcessEnvironment cameras =
      withCameras("Desk Cam" + raw + solid + "0xffff0000\t\nWindow Cam" + raw + solid + "0xff0000ff\t\n");
  const ProgramRun list = RunWithoutDisplay({"--list-cameras"}, cameras);
  // The second line of the listing, first column: the value to pass to --camera.
  const QString windowCam = list.out.split('\n').value(1).section('\t', 0, 0);
  QCOMPARE(windowCam, QString("Window Cam"));
  // No --size is given here; the 320x240 camera picture is expected to come out 240x180.
  const ProgramRun shot = RunWithoutDisplay({"--shot", "--camera", windowCam, "--format", "bmp"}, cameras);
  QVERIFY2(shot.status == 0, qPrintable(shot.err));
  const QImage picture(shot.out.trimmed());
  QCOMPARE(picture.size(), QSize(240, 180));
  // The centre pixel shows which of the two cameras was opened.
  QCOMPARE(picture.pixelColor(120, 90), QColor(Qt::blue));
  QCOMPARE(fileText().toUtf8(), before_);
}

QTEST_GUILESS_MAIN(ProgramRunOptionsTest)
#include "test_program_run_options.moc"
