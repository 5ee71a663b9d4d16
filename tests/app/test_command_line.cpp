/*
 * Tests ParseCommandLine and the built program's first answers. Table-driven slots pair an
 * argument list with the expected mode and text, with the reason a bad run option is refused, or
 * with the settings that run options stand for. Another slot checks the values a parsed command
 * keeps. Two slots start the binary named by the TARNWICK_BINARY environment variable as a child
 * process. One removes the display variables and checks the exit code and both output streams. The
 * other makes a film from three generated pictures with --publish and compares the film with its
 * published copy.
 */
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "app/command_line.h"
#include "core/product.h"
#include "core/settings.h"
#include "support/test_env.h"

// CommandLine::Mode must be a registered metatype to serve as a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(CommandLine::Mode)

// The command line is read before any display: the program answers --help and --version,
// and refuses what it cannot read, on a machine without one.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void theModesKeepTheirValues();
  void aWrongValueOfARunIsRefused_data();
  void aWrongValueOfARunIsRefused();
  void theOptionsOfARunStandForSettings_data();
  void theOptionsOfARunStandForSettings();
  void theProgramAnswersWithoutADisplay_data();
  void theProgramAnswersWithoutADisplay();
  void theProgramPublishesTheFilmItMakes();
};

// Each row gives the full argument list (the first entry is the program's path), the mode
// expected, a text the answer must hold and one it must not. An empty "holds" is held by any text,
// so such rows check only the mode.
void CommandLineTest::parse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<CommandLine::Mode>("mode");
  QTest::addColumn<QString>("holds");
  QTest::addColumn<QString>("lacks");  // "" for nothing
  using Mode = CommandLine::Mode;
  // The version lines below expect the program's name, a blank and this version.
  const QString version = QString::fromLatin1(kVersion);
  QTest::newRow("nothing: the window") << QStringList{"tarnwick"} << Mode::Window << "" << "";
  // Requiring that the help text lack "platform" keeps Qt's own options out of the help, though
  // the parser accepts them.
  QTest::newRow("--help") << QStringList{"tarnwick", "--help"} << Mode::Help << "  -v, --version" << "platform";
  // The usage line names the program by the file name of its path ("tarnwick" from
  // "/usr/bin/tarnwick"), and no "<executable" placeholder may appear in it.
  QTest::newRow("-h, with the program's name")
      << QStringList{"/usr/bin/tarnwick", "-h"} << Mode::Help << "Usage: tarnwick [options]" << "<executable";
  QTest::newRow("--version") << QStringList{"tarnwick", "--version"} << Mode::Version << "tarnwick " + version + "\n"
                             << "";
  // The version line follows the name the program was started under, so a renamed copy answers
  // "tarnwick-portable " and the version.
  QTest::newRow("-v of a renamed copy")
      << QStringList{"/opt/x/tarnwick-portable", "-v"} << Mode::Version << "tarnwick-portable " + version << "";
  // Qt's options are passed over together with their values, so the result is the window with no
  // text at all (parse requires empty text for Window).
  QTest::newRow("Qt's own options pass")
      << QStringList{"tarnwick", "-platform", "xcb", "-style", "fusion", "-session", "1a2b", "-reverse",
                     "--display", ":1"}
      << Mode::Window << "" << "";
  // A refusal is a single line: the program's name, the reason, then a hint to run --help, ending
  // in a newline.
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
  // --timelapse takes two following arguments, the shots folder and the film; with only one it is
  // refused.
  QTest::newRow("--timelapse without its output")
      << QStringList{"tarnwick", "--timelapse", "shots"} << Mode::Invalid << "needs a FOLDER and an OUTPUT" << "";
  QTest::newRow("two modes at once")
      << QStringList{"tarnwick", "--headless", "--shot"} << Mode::Invalid << "Choose one of" << "";
  QTest::newRow("--output without --shot")
      << QStringList{"tarnwick", "--output", "x"} << Mode::Invalid << "--output goes with --shot." << "";
  QTest::newRow("--fps without --timelapse")
      << QStringList{"tarnwick", "--fps", "5"} << Mode::Invalid << "--fps goes with --timelapse." << "";
  QTest::newRow("--timelapse --publish")
      << QStringList{"tarnwick", "--timelapse", "shots", "film.webm", "--publish"} << Mode::Timelapse << "" << "";
  QTest::newRow("--publish alone")
      << QStringList{"tarnwick", "--publish"} << Mode::Invalid << "--publish goes with --timelapse." << "";
  QTest::newRow("--publish with --shot")
      << QStringList{"tarnwick", "--shot", "--publish"} << Mode::Invalid << "--publish goes with --timelapse." << "";
  QTest::newRow("--help names --publish")
      << QStringList{"tarnwick", "--help"} << Mode::Help << "--publish" << "";
  // A Qt option that expects a value is refused when nothing follows it.
  QTest::newRow("Qt's option without its value")
      << QStringList{"tarnwick", "-platform"} << Mode::Invalid << "Missing value after '-platform'." << "";
  QTest::newRow("--help names the profiles and the run's options")
      << QStringList{"tarnwick", "--help"} << Mode::Help << "--profile <NAME>" << "";
  QTest::newRow("the window on a profile") << QStringList{"tarnwick", "--profile", "garden"} << Mode::Window << ""
                                           << "";
  // Every option of a run is accepted together in one command, with a profile name that mixes
  // letters, digits, "-" and "_".
  QTest::newRow("--headless on a profile, with every option of a run")
      << QStringList{"tarnwick", "--headless", "--profile", "Porch_2-b", "--folder", "/tmp", "--interval", "5",
                     "--camera", "test", "--size", "640x480", "--format", "bmp", "--quality", "40"}
      << Mode::Headless << "" << "";
  // The "--option=value" form is accepted as well as a separate value.
  QTest::newRow("--shot on a profile")
      << QStringList{"tarnwick", "--shot", "--profile=garden", "--quality=0"} << Mode::Shot << "" << "";
  QTest::newRow("--list-cameras") << QStringList{"tarnwick", "--list-cameras"} << Mode::ListCameras << "" << "";
  // --list-cameras counts as a mode, so it cannot be combined with another; the refusal names all
  // four modes.
  QTest::newRow("--list-cameras and --headless")
      << QStringList{"tarnwick", "--list-cameras", "--headless"} << Mode::Invalid
      << "Choose one of --headless, --shot, --timelapse and --list-cameras." << "";
  QTest::newRow("--profile with --timelapse")
      << QStringList{"tarnwick", "--timelapse", "a", "b.webm", "--profile", "garden"} << Mode::Invalid
      << "--profile goes with the window, --headless or --shot." << "";
  QTest::newRow("--profile with --list-cameras")
      << QStringList{"tarnwick", "--list-cameras", "--profile", "garden"} << Mode::Invalid
      << "--profile goes with the window, --headless or --shot." << "";
  QTest::newRow("an option of a run with the window")
      << QStringList{"tarnwick", "--quality", "50"} << Mode::Invalid << "--quality goes with --headless or --shot."
      << "";
  QTest::newRow("--interval with --shot")
      << QStringList{"tarnwick", "--shot", "--interval", "5"} << Mode::Invalid << "--interval goes with --headless."
      << "";
  // --folder and --output exclude each other even under --shot, where both are otherwise allowed.
  QTest::newRow("--folder and --output")
      << QStringList{"tarnwick", "--shot", "--folder", "/tmp", "--output", "/tmp"} << Mode::Invalid
      << "Choose one of --folder and --output." << "";
}

// On failure QVERIFY2 prints the parser's text, which shows what was actually answered.
void CommandLineTest::parse() {
  QFETCH(QStringList, arguments);
  QFETCH(CommandLine::Mode, mode);
  QFETCH(QString, holds);
  QFETCH(QString, lacks);
  const CommandLine command = ParseCommandLine(arguments);
  QCOMPARE(command.mode, mode);
  QVERIFY2(command.text.contains(holds), qPrintable(command.text));
  // The guard is needed because every text contains "", so an unguarded check would fail on every
  // row.
  if (!lacks.isEmpty()) QVERIFY2(!command.text.contains(lacks), qPrintable(command.text));
  // The window mode prints nothing: any text at all is a failure here.
  if (mode == CommandLine::Mode::Window) QVERIFY(command.text.isEmpty());
}

// The parsed values are kept as the strings given: --fps stays "10", and --from and --to keep
// exactly what was typed, with or without a time.
void CommandLineTest::theModesKeepTheirValues() {
  const CommandLine shot = ParseCommandLine({"tarnwick", "--shot", "--output", "/tmp/a.jpg"});
  QCOMPARE(shot.output, QString("/tmp/a.jpg"));
  const CommandLine film = ParseCommandLine({"tarnwick", "--timelapse", "shots", "film.webm", "--fps", "10",
                                             "--from", "2026-12-12 08:00", "--to", "2026-12-12"});
  QCOMPARE(QStringList({film.shotsFolder, film.film, film.fps, film.from, film.to}),
           QStringList({"shots", "film.webm", "10", "2026-12-12 08:00", "2026-12-12"}));
  QVERIFY(!film.publish);
  // --publish is recognised even when it comes before --timelapse.
  QVERIFY(ParseCommandLine({"tarnwick", "--publish", "--timelapse", "shots", "film.webm"}).publish);
  QCOMPARE(ParseCommandLine({"tarnwick", "--headless", "--profile", "garden"}).profile, QString("garden"));
  // Without --profile the profile is a null QString, not a default name.
  QCOMPARE(ParseCommandLine({"tarnwick", "--headless"}).profile, QString());
  // A video file's path is taken as its address, as the Camera menu takes it.
  QTemporaryDir folder;
  QFile video(folder.filePath("a film.webm"));
  QVERIFY(video.open(QIODevice::WriteOnly));
  video.close();
  const CommandLine fromFile = ParseCommandLine({"tarnwick", "--shot", "--camera", video.fileName()});
  const QString camera = fromFile.runValues.value(settings::Key::Camera);
  // The path is stored as its fully encoded file URL, so the blank in "a film.webm" becomes "%20".
  QCOMPARE(camera, QUrl::fromLocalFile(video.fileName()).toString(QUrl::FullyEncoded));
  QVERIFY(camera.startsWith("file:///") && camera.endsWith("/a%20film.webm"));
}

// Each row's options are appended to "tarnwick --headless"; "reason" is the middle of the refusal
// line.
void CommandLineTest::aWrongValueOfARunIsRefused_data() {
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QString>("reason");
  // Profile rows: a blank, an empty name, a dot, a path, a non-ASCII letter, 65 letters (one over
  // the limit) and a line break, which is shown escaped as \n in the message.
  const QString profile = "--profile takes a name of letters, digits, \"-\" and \"_\" (at most 64), not ";
  QTest::newRow("a profile with a blank") << QStringList{"--profile", "my garden"} << profile + "\"my garden\".";
  QTest::newRow("an empty profile") << QStringList{"--profile", ""} << profile + "\"\".";
  QTest::newRow("a profile with a dot") << QStringList{"--profile", "a.b"} << profile + "\"a.b\".";
  QTest::newRow("a profile that is a path") << QStringList{"--profile", "../x"} << profile + "\"../x\".";
  QTest::newRow("a profile with an accent") << QStringList{"--profile", QString::fromUtf8("gärten")}
                                           << profile + QString::fromUtf8("\"gärten\".");
  QTest::newRow("a profile of 65 letters") << QStringList{"--profile", QString(65, 'a')}
                                           << profile + "\"" + QString(65, 'a') + "\".";
  QTest::newRow("a profile with a line break") << QStringList{"--profile", "a\nb"} << profile + "\"a\\nb\".";
  QTest::newRow("an empty folder") << QStringList{"--folder", ""} << "--folder needs a folder.";
  // The test binary's own path exists and is a file, so it is certain not to be a folder.
  const QString file = QCoreApplication::applicationFilePath();
  QTest::newRow("a folder that is a file")
      << QStringList{"--folder", file} << "--folder \"" + file + "\" is not a folder.";
  // Only the listed numbers are accepted: "7" is not among them, and "10s" is not a plain number.
  const QString intervals = "--interval takes one of 5, 10, 30, 60, 300, 600, 900, 1200, 1800, 3600, 7200, 14400, "
                            "28800 or 86400 seconds, not ";
  QTest::newRow("an interval not in the list") << QStringList{"--interval", "7"} << intervals + "\"7\".";
  QTest::newRow("an interval in words") << QStringList{"--interval", "10s"} << intervals + "\"10s\".";
  QTest::newRow("an empty camera") << QStringList{"--camera", ""} << "--camera needs a camera (see --list-cameras).";
  QTest::newRow("a camera address of another kind")
      << QStringList{"--camera", "ftp://cam/x"} << "--camera \"ftp://cam/x\" is no camera: give a name from "
                                                  "--list-cameras, test, a /dev/ path or an rtsp://, http://, "
                                                  "https:// or file:// address.";
  QTest::newRow("a video file that is not there")
      << QStringList{"--camera", "/no/such/film.webm"} << "--camera \"/no/such/film.webm\": there is no such video file.";
  // Size rows test each bound: a single number, a side of 0, a side of 20001, three parts and a
  // fraction.
  const QString size = "--size takes WIDTHxHEIGHT, two whole numbers from 1 to 20000 such as 640x480, not ";
  QTest::newRow("one number for a size") << QStringList{"--size", "640"} << size + "\"640\".";
  QTest::newRow("a side of 0") << QStringList{"--size", "0x480"} << size + "\"0x480\".";
  QTest::newRow("a side over 20000") << QStringList{"--size", "640x20001"} << size + "\"640x20001\".";
  QTest::newRow("three sides") << QStringList{"--size", "640x480x2"} << size + "\"640x480x2\".";
  QTest::newRow("a fraction") << QStringList{"--size", "640.5x480"} << size + "\"640.5x480\".";
  QTest::newRow("a format of another kind") << QStringList{"--format", "png"}
                                            << "--format takes jpg or bmp, not \"png\".";
  // Quality must be a whole number: 101, -1 and 8.5 are each refused.
  const QString quality = "--quality takes a whole number from 0 to 100, not ";
  QTest::newRow("a quality over 100") << QStringList{"--quality", "101"} << quality + "\"101\".";
  QTest::newRow("a negative quality") << QStringList{"--quality", "-1"} << quality + "\"-1\".";
  QTest::newRow("a quality with a fraction") << QStringList{"--quality", "8.5"} << quality + "\"8.5\".";
}

// Refused with one line that says what is wrong, before anything starts.
void CommandLineTest::aWrongValueOfARunIsRefused() {
  QFETCH(QStringList, options);
  QFETCH(QString, reason);
  // --headless goes first so that every option of a run is allowed; the whole line is compared,
  // prefix and --help hint included.
  const CommandLine command = ParseCommandLine(QStringList{"tarnwick", "--headless"} + options);
  QCOMPARE(command.mode, CommandLine::Mode::Invalid);
  QCOMPARE(command.text, "tarnwick: " + reason + " Try 'tarnwick --help'.\n");
}

void CommandLineTest::theOptionsOfARunStandForSettings_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("settings");  // "Key=value", in the order of the keys
  // The current folder is read here so a relative --folder can be expected as here + "/shots/".
  const QString here = QDir::currentPath();
  QTest::newRow("none") << QStringList{"--headless"} << QStringList{};
  // Worked values: interval 300 is the fifth allowed interval, so OftenIndex=5; "640x480" splits
  // into Width=640 and Height=480; bmp gives OptJPG=False; quality goes to Slider1; the folder
  // gains a trailing "/".
  QTest::newRow("all of them")
      << QStringList{"--headless", "--folder", "/srv/cam", "--interval", "300", "--camera", "test", "--size",
                     "640x480", "--format", "bmp", "--quality", "40"}
      << QStringList{"Path=/srv/cam/", "OftenIndex=5", "Height=480", "Width=640", "OptJPG=False", "Slider1=40",
                     "Camera=test"};
  QTest::newRow("a relative folder is made whole") << QStringList{"--shot", "--folder", "shots/"}
                                                   << QStringList{"Path=" + here + "/shots/"};
  // 86400 is the fourteenth and last interval, hence OftenIndex=14: the index counts from 1.
  QTest::newRow("the last interval") << QStringList{"--headless", "--interval", "86400"}
                                     << QStringList{"OftenIndex=14"};
  // The size tolerates surrounding blanks and a capital X.
  QTest::newRow("a size with a capital X and blanks") << QStringList{"--shot", "--size", " 320 X 200 "}
                                                      << QStringList{"Height=200", "Width=320"};
  // The format is matched without regard to case; 0 is the lowest quality accepted.
  QTest::newRow("JPG in capitals, the lowest quality") << QStringList{"--shot", "--format", "JPG", "--quality", "0"}
                                                       << QStringList{"OptJPG=True", "Slider1=0"};
  // Camera values are stored as given, whether a device path, a name or a network address.
  QTest::newRow("a camera device") << QStringList{"--shot", "--camera", "/dev/video2"}
                                   << QStringList{"Camera=/dev/video2"};
  QTest::newRow("a camera's name") << QStringList{"--shot", "--camera", "Acme Desk Cam"}
                                   << QStringList{"Camera=Acme Desk Cam"};
  QTest::newRow("a network camera") << QStringList{"--shot", "--camera", "rtsp://cam.local/live"}
                                    << QStringList{"Camera=rtsp://cam.local/live"};
}

// Every entry of runValues is turned into "Key=value" through settings::name, and the whole list
// is compared, so a key the options did not set also fails; the "none" row expects runValues to be
// empty.
void CommandLineTest::theOptionsOfARunStandForSettings() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, settings);
  const CommandLine command = ParseCommandLine(QStringList{"tarnwick"} + arguments);
  QVERIFY2(command.mode != CommandLine::Mode::Invalid, qPrintable(command.text));
  QStringList read;
  for (auto value = command.runValues.cbegin(); value != command.runValues.cend(); ++value) {
    read << settings::name(value.key()) + "=" + value.value();
  }
  QCOMPARE(read, settings);
}

// Exit status 0 goes with an answer on standard output and 2 with a refusal on standard error.
void CommandLineTest::theProgramAnswersWithoutADisplay_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");  // the start of standard output
  QTest::addColumn<QString>("err");
  QTest::newRow("--version") << "--version" << 0 << "tarnwick " + QString::fromLatin1(kVersion) + "\n" << "";
  QTest::newRow("--help") << "--help" << 0 << "Usage: tarnwick [options]\n" << "";
  QTest::newRow("an unknown option") << "--bogus" << 2 << ""
                                     << "tarnwick: Unknown option 'bogus'. Try 'tarnwick --help'.\n";
  QTest::newRow("--publish without --timelapse")
      << "--publish" << 2 << "" << "tarnwick: --publish goes with --timelapse. Try 'tarnwick --help'.\n";
}

// With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed the child has no display to open, so
// these answers must be given before any window is needed.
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
  // The child is given at most 30 seconds to finish.
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), status);
  const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
  // An empty "out" means that nothing at all was printed; otherwise only the start of the output
  // is compared, while standard error is compared whole.
  QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
}

// A film made on the command line with --publish is at the destination when the program ends.
void CommandLineTest::theProgramPublishesTheFilmItMakes() {
  TestEnvironment env;
  const QString shots = env.root() + "/shots";
  const QString site = env.root() + "/site/";
  QVERIFY(QDir().mkpath(shots) && QDir().mkpath(site));
  // Three 64x48 pictures in different colours; the digit i ends the seconds of each name, which
  // gives three distinct names in time order.
  for (int i = 0; i < 3; ++i) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(40 * i, 200, 100));
    QVERIFY(picture.save(QString("%1/SS 2026-12-12 16-22-3%2.BMP").arg(shots).arg(i), "BMP"));
  }
  // The destination is the site folder's file URL, the same text the program is expected to print
  // when it has published.
  settings::SaveSetting(settings::Key::PublishTo, QUrl::fromLocalFile(site).toString());
  const QString film = env.root() + "/night.webm";
  QProcess program;
  // At 3 frames per second the three shots make a film of one second.
  program.start(qEnvironmentVariable("TARNWICK_BINARY"), {"--timelapse", shots, film, "--fps", "3", "--publish"});
  // Making the film may take longer, so the child gets up to 120 seconds.
  QVERIFY(program.waitForFinished(120000));
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  // Standard error is read first so that a failing check can show it.
  QVERIFY2(program.exitCode() == 0, qPrintable(err));
  QVERIFY2(QString::fromLocal8Bit(program.readAllStandardOutput())
               .endsWith("The film is published to " + QUrl::fromLocalFile(site).toString() + ".\n"),
           qPrintable(err));
  // The published copy keeps the film's file name inside the site folder.
  QFile made(film);
  QFile published(site + "night.webm");
  QVERIFY(made.open(QIODevice::ReadOnly) && published.open(QIODevice::ReadOnly));
  // A nonzero size rules out two empty files passing the byte-for-byte comparison below.
  QVERIFY(made.size() > 0);
  QVERIFY(made.readAll() == published.readAll());
}

// QTEST_GUILESS_MAIN builds only a core application, since parsing and starting a child process
// need no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
