#include <QDir>
#include <QImageReader>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <csignal>

#include "support/desktop_session.h"
#include "support/test_env.h"

// The program without a desktop: no DISPLAY, no WAYLAND_DISPLAY, no Qt platform named.
class ProgramHeadlessTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void capturesAtTheIntervalAndEndsCleanlyOnSigterm();
  void aMissingFolderIsToldOnceAndCaptureGoesOn();
  void oneShotPrintsItsPath_data();
  void oneShotPrintsItsPath();
  void oneShotIntoAMissingFolderFails();
  void aSecondCaptureIsRefused();
  void theWindowWithoutADisplaySaysSo_data();
  void theWindowWithoutADisplaySaysSo();
  void theShotOptionsApplyWithoutADisplay();

 private:
  void writeSettings(const QList<QPair<QString, QString>>& values);
  // Starts the program with `extra` added to its environment.
  std::unique_ptr<QProcess> start(const QStringList& arguments, const QMap<QString, QString>& extra = {});
  // Runs the program to its end; its exit status (-1 when it crashed), standard output and error.
  int run(const QStringList& arguments, QString* out, QString* err, const QMap<QString, QString>& extra = {});
  QString shots() const { return env_->root() + "/shots"; }

  std::unique_ptr<TestEnvironment> env_;
};

void ProgramHeadlessTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(shots()));
  writeSettings({{"Camera", "test"}, {"OftenIndex", "1"}, {"Path", shots() + "/"}});
}

void ProgramHeadlessTest::cleanup() { env_.reset(); }

void ProgramHeadlessTest::writeSettings(const QList<QPair<QString, QString>>& values) {
  QSettings file(env_->settingsFile(), QSettings::IniFormat);
  file.beginGroup("Tarnwick");
  for (const auto& [key, value] : values) file.setValue(key, value);
  file.endGroup();
  file.sync();
}

std::unique_ptr<QProcess> ProgramHeadlessTest::start(const QStringList& arguments,
                                                     const QMap<QString, QString>& extra) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_TIME", "LANGUAGE"}) {
    environment.remove(QLatin1String(name));
  }
  environment.insert("LANG", "en_US.UTF-8");
  for (auto it = extra.cbegin(); it != extra.cend(); ++it) environment.insert(it.key(), it.value());
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment);
  process->start(qEnvironmentVariable("TARNWICK_BINARY"), arguments);
  process->waitForStarted();
  return process;
}

int ProgramHeadlessTest::run(const QStringList& arguments, QString* out, QString* err,
                             const QMap<QString, QString>& extra) {
  const std::unique_ptr<QProcess> process = start(arguments, extra);
  process->waitForFinished(60000);
  *out = QString::fromLocal8Bit(process->readAllStandardOutput());
  *err = QString::fromLocal8Bit(process->readAllStandardError());
  return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

void ProgramHeadlessTest::capturesAtTheIntervalAndEndsCleanlyOnSigterm() {
  const QDateTime started = QDateTime::currentDateTime();
  const std::unique_ptr<QProcess> program = start({"--headless"});
  const auto files = [&] { return QDir(shots()).entryList(QDir::Files, QDir::Name); };
  QVERIFY2(DesktopSession::waitFor([&] { return files().size() >= 3; }, 90),
           qPrintable(files().join(", ") + program->readAllStandardError()));

  QList<QDateTime> taken;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (const QString& name : files()) {
    QVERIFY2(name.startsWith("SS ") && name.endsWith(".JPG"), qPrintable(name));
    taken << english.toDateTime(name.mid(3, name.size() - 7), "M d yyyy h mm ss AP");
    QVERIFY2(taken.last().isValid() && started.secsTo(taken.last()) >= 0, qPrintable(name));
    QCOMPARE(QImageReader(shots() + "/" + name).size(), QSize(240, 180));
  }
  std::sort(taken.begin(), taken.end());
  // One shot every five seconds: the spacing follows the interval.
  for (qsizetype i = 1; i < taken.size(); ++i) {
    const qint64 spacing = taken[i - 1].secsTo(taken[i]);
    QVERIFY2(spacing >= 4 && spacing <= 8, qPrintable(QString::number(spacing)));
  }

  ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
  QVERIFY(program->waitForFinished(10000));
  QCOMPARE(program->exitStatus(), QProcess::NormalExit);
  QCOMPARE(program->exitCode(), 0);
  QCOMPARE(QDir(shots()).entryList({".*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

// Told once with the folder, not at every shot; and once more when shots are saved again.
void ProgramHeadlessTest::aMissingFolderIsToldOnceAndCaptureGoesOn() {
  const QString folder = shots() + "/gone/";
  writeSettings({{"Path", folder}});
  const std::unique_ptr<QProcess> program = start({"--headless"});
  const QString told = "Folder does not exist (" + folder + ")\n";
  QString err;
  QVERIFY2(DesktopSession::waitFor([&] {
             err += QString::fromLocal8Bit(program->readAllStandardError());
             return err.contains(told);
           }, 60),
           qPrintable(err));
  QCOMPARE(program->state(), QProcess::Running);
  // Once the folder is there, shots follow without a restart.
  QVERIFY(QDir().mkpath(folder));
  const QRegularExpression back(
      "\nshots are saved again after [1-9][0-9]* shots? that failed: Folder does not exist\n$");
  QVERIFY2(DesktopSession::waitFor([&] {
             err += QString::fromLocal8Bit(program->readAllStandardError());
             return back.match(err).hasMatch();
           }, 60),
           qPrintable(err));
  QVERIFY(!QDir(folder).entryList(QDir::Files).isEmpty());
  program->terminate();
  QVERIFY(program->waitForFinished(10000));
  err += QString::fromLocal8Bit(program->readAllStandardError());
  // The line that says what the run does, the failure once, and the end of the outage.
  const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.value(0), "capturing every 5 s from the test picture into " + shots() +
                               "/gone/, JPEG 85, fitted into 240x320");
  QCOMPARE(err.count(told), 1);
  QCOMPARE(lines.size(), 3);
}

void ProgramHeadlessTest::oneShotPrintsItsPath_data() {
  QTest::addColumn<QString>("output");  // "": the save folder; "folder"; "file.bmp"
  QTest::addColumn<QByteArray>("format");
  QTest::newRow("the save folder") << "" << QByteArray("jpeg");
  QTest::newRow("another folder") << "folder" << QByteArray("jpeg");
  QTest::newRow("a file") << "file.bmp" << QByteArray("bmp");
}

void ProgramHeadlessTest::oneShotPrintsItsPath() {
  QFETCH(QString, output);
  QFETCH(QByteArray, format);
  QStringList arguments{"--shot"};
  QString folder = shots();
  if (output == "folder") {
    folder = env_->root() + "/elsewhere";
    QVERIFY(QDir().mkpath(folder));
    arguments << "--output" << folder;
  } else if (!output.isEmpty()) {
    arguments << "--output" << env_->root() + "/" + output;
    folder = env_->root();
  }
  QString out;
  QString err;
  QCOMPARE(run(arguments, &out, &err), 0);
  const QString path = out.trimmed();
  QVERIFY2(QFileInfo(path).isFile(), qPrintable(out + err));
  QCOMPARE(QFileInfo(path).path(), folder);
  if (!output.isEmpty() && output != "folder") QCOMPARE(path, env_->root() + "/" + output);
  QCOMPARE(QImageReader(path).format(), format);
  QCOMPARE(QImageReader(path).size(), QSize(240, 180));
  QCOMPARE(QDir(folder).entryList({"SS *", "*.bmp"}, QDir::Files | QDir::Hidden).size(), 1);
}

void ProgramHeadlessTest::oneShotIntoAMissingFolderFails() {
  writeSettings({{"Path", shots() + "/gone/"}});
  QString out;
  QString err;
  QVERIFY(run({"--shot"}, &out, &err) != 0);
  QVERIFY(out.isEmpty());
  QCOMPARE(err.count('\n'), 1);
  QVERIFY2(err.contains("Folder does not exist"), qPrintable(err));
  QVERIFY(QDir(shots()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void ProgramHeadlessTest::aSecondCaptureIsRefused() {
  const std::unique_ptr<QProcess> first = start({"--headless"});
  // The first holds the lock once it writes its first shot at the latest.
  QVERIFY(DesktopSession::waitFor([&] { return !QDir(shots()).entryList(QDir::Files).isEmpty(); }, 60));
  QString out;
  QString err;
  QCOMPARE(run({"--headless"}, &out, &err), 3);
  QVERIFY2(err.contains("already"), qPrintable(err));
  QCOMPARE(first->state(), QProcess::Running);
  first->terminate();
  QVERIFY(first->waitForFinished(10000));
}

void ProgramHeadlessTest::theWindowWithoutADisplaySaysSo_data() {
  QTest::addColumn<QString>("variable");  // empty: no display named at all
  QTest::addColumn<QString>("value");
  // An X display number that no server holds: neither its socket nor its lock is there.
  int free = 97;
  while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(free)) ||
         QFileInfo::exists(QString("/tmp/.X%1-lock").arg(free))) {
    ++free;
  }
  QTest::newRow("nothing set") << "" << "";
  QTest::newRow("a DISPLAY that names no server") << "DISPLAY" << QString(":%1").arg(free);
  QTest::newRow("a WAYLAND_DISPLAY with no compositor") << "WAYLAND_DISPLAY" << "wayland-tarnwick-none";
}

// Whatever the display that cannot be opened, the same one line and status 1: not Qt's
// abort with a core dump (run() gives -1 for a crash).
void ProgramHeadlessTest::theWindowWithoutADisplaySaysSo() {
  QFETCH(QString, variable);
  QFETCH(QString, value);
  QMap<QString, QString> extra;
  if (!variable.isEmpty()) extra.insert(variable, value);
  if (variable == "WAYLAND_DISPLAY") extra.insert("XDG_SESSION_TYPE", "wayland");
  QString out;
  QString err;
  QCOMPARE(run({}, &out, &err, extra), 1);
  QCOMPARE(err, QString("tarnwick: there is no graphical session to open the window in (DISPLAY or "
                        "WAYLAND_DISPLAY must name a running one); to capture without a window, run: "
                        "tarnwick --headless\n"));
  QVERIFY(out.isEmpty());
}

void ProgramHeadlessTest::theShotOptionsApplyWithoutADisplay() {
  writeSettings({{"KeepDays", "30"}, {"TimeStamp", "On"}, {"NameStyle", "Sortable"}});
  QFile old(shots() + "/SS 2020-01-01 00-00-00.JPG");  // older than 30 days, name and file
  QVERIFY(old.open(QIODevice::WriteOnly));
  QVERIFY(old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
  old.close();
  QFile notes(shots() + "/notes.txt");
  QVERIFY(notes.open(QIODevice::WriteOnly));
  notes.close();
  const std::unique_ptr<QProcess> program = start({"--headless"});
  const auto files = [&] { return QDir(shots()).entryList(QDir::Files, QDir::Name); };
  const QRegularExpression sortable("^SS \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.JPG$");
  // The old shot goes at start; the new ones have sortable names and the stamp; nothing
  // else is touched.
  const QString oldName = "SS 2020-01-01 00-00-00.JPG";
  QVERIFY2(DesktopSession::waitFor([&] { return !files().contains(oldName) && !files().filter(sortable).isEmpty(); }, 60),
           qPrintable(files().join(", ") + program->readAllStandardError()));
  QVERIFY(files().contains("notes.txt"));
  QCOMPARE(files().filter(QRegularExpression("^SS ")), files().filter(sortable));
  const QString shot = files().filter(sortable).first();
  // The letters of the stamp make the lower right of the black test picture light.
  const QImage picture(shots() + "/" + shot);
  int light = 0;
  for (int x = picture.width() / 3; x < picture.width(); ++x) {
    for (int y = picture.height() * 7 / 8; y < picture.height(); ++y) light += qGray(picture.pixel(x, y)) > 200;
  }
  QVERIFY2(light > 150, qPrintable(QString::number(light)));
  program->terminate();
  QVERIFY(program->waitForFinished(10000));
  QCOMPARE(program->exitCode(), 0);
}

QTEST_GUILESS_MAIN(ProgramHeadlessTest)
#include "test_program_headless.moc"
