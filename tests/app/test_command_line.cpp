#include <QProcess>
#include <QtTest>

#include "app/command_line.h"
#include "core/product.h"

Q_DECLARE_METATYPE(CommandLine::Mode)

// The command line is read before any display: the program answers --help and --version,
// and refuses what it cannot read, on a machine without one.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void theModesKeepTheirValues();
  void theProgramAnswersWithoutADisplay_data();
  void theProgramAnswersWithoutADisplay();
};

void CommandLineTest::parse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<CommandLine::Mode>("mode");
  QTest::addColumn<QString>("holds");
  QTest::addColumn<QString>("lacks");  // "" for nothing
  using Mode = CommandLine::Mode;
  const QString version = QString::fromLatin1(kVersion);
  QTest::newRow("nothing: the window") << QStringList{"tarnwick"} << Mode::Window << "" << "";
  QTest::newRow("--help") << QStringList{"tarnwick", "--help"} << Mode::Help << "  -v, --version" << "platform";
  QTest::newRow("-h, with the program's name")
      << QStringList{"/usr/bin/tarnwick", "-h"} << Mode::Help << "Usage: tarnwick [options]" << "<executable";
  QTest::newRow("--version") << QStringList{"tarnwick", "--version"} << Mode::Version << "tarnwick " + version + "\n"
                             << "";
  QTest::newRow("-v of a renamed copy")
      << QStringList{"/opt/x/tarnwick-portable", "-v"} << Mode::Version << "tarnwick-portable " + version << "";
  QTest::newRow("Qt's own options pass")
      << QStringList{"tarnwick", "-platform", "xcb", "-style", "fusion", "-session", "1a2b", "-reverse",
                     "--display", ":1"}
      << Mode::Window << "" << "";
  QTest::newRow("an unknown option")
      << QStringList{"tarnwick", "--bogus"} << Mode::Invalid
      << "tarnwick: Unknown option 'bogus'. Try 'tarnwick --help'.\n" << "";
  QTest::newRow("a stray argument") << QStringList{"tarnwick", "photo.jpg"} << Mode::Invalid
                                    << "tarnwick: Unexpected argument 'photo.jpg'." << "";
  QTest::newRow("--help names every mode")
      << QStringList{"tarnwick", "--help"} << Mode::Help << "--timelapse" << "";
  QTest::newRow("--headless") << QStringList{"tarnwick", "--headless"} << Mode::Headless << "" << "";
  QTest::newRow("--shot") << QStringList{"tarnwick", "--shot", "--output", "/tmp/a.jpg"} << Mode::Shot << "" << "";
  QTest::newRow("--timelapse") << QStringList{"tarnwick", "--timelapse", "shots", "film.webm", "--fps", "10"}
                               << Mode::Timelapse << "" << "";
  QTest::newRow("--timelapse without its output")
      << QStringList{"tarnwick", "--timelapse", "shots"} << Mode::Invalid << "needs a FOLDER and an OUTPUT" << "";
  QTest::newRow("two modes at once")
      << QStringList{"tarnwick", "--headless", "--shot"} << Mode::Invalid << "Choose one of" << "";
  QTest::newRow("--output without --shot")
      << QStringList{"tarnwick", "--output", "x"} << Mode::Invalid << "--output goes with --shot." << "";
  QTest::newRow("--fps without --timelapse")
      << QStringList{"tarnwick", "--fps", "5"} << Mode::Invalid << "--fps goes with --timelapse." << "";
  QTest::newRow("Qt's option without its value")
      << QStringList{"tarnwick", "-platform"} << Mode::Invalid << "Missing value after '-platform'." << "";
}

void CommandLineTest::parse() {
  QFETCH(QStringList, arguments);
  QFETCH(CommandLine::Mode, mode);
  QFETCH(QString, holds);
  QFETCH(QString, lacks);
  const CommandLine command = ParseCommandLine(arguments);
  QCOMPARE(command.mode, mode);
  QVERIFY2(command.text.contains(holds), qPrintable(command.text));
  if (!lacks.isEmpty()) QVERIFY2(!command.text.contains(lacks), qPrintable(command.text));
  if (mode == CommandLine::Mode::Window) QVERIFY(command.text.isEmpty());
}

void CommandLineTest::theModesKeepTheirValues() {
  const CommandLine shot = ParseCommandLine({"tarnwick", "--shot", "--output", "/tmp/a.jpg"});
  QCOMPARE(shot.output, QString("/tmp/a.jpg"));
  const CommandLine film = ParseCommandLine({"tarnwick", "--timelapse", "shots", "film.webm", "--fps", "10",
                                             "--from", "2026-12-12 08:00", "--to", "2026-12-12"});
  QCOMPARE(QStringList({film.shotsFolder, film.film, film.fps, film.from, film.to}),
           QStringList({"shots", "film.webm", "10", "2026-12-12 08:00", "2026-12-12"}));
}

void CommandLineTest::theProgramAnswersWithoutADisplay_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");  // the start of standard output
  QTest::addColumn<QString>("err");
  QTest::newRow("--version") << "--version" << 0 << "tarnwick " + QString::fromLatin1(kVersion) + "\n" << "";
  QTest::newRow("--help") << "--help" << 0 << "Usage: tarnwick [options]\n" << "";
  QTest::newRow("an unknown option") << "--bogus" << 2 << ""
                                     << "tarnwick: Unknown option 'bogus'. Try 'tarnwick --help'.\n";
}

void CommandLineTest::theProgramAnswersWithoutADisplay() {
  QFETCH(QString, option);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(qEnvironmentVariable("TARNWICK_BINARY"), {option});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), status);
  const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
  QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
