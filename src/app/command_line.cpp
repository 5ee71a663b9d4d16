/*
 * Turns the argument list into a CommandLine without needing a Qt application object, so --help
 * and --version work with no display. ParseCommandLine declares the program's options, then
 * registers Qt's own window-system options as hidden ones so that they parse instead of failing.
 * The checks run in a fixed order: parse errors, stray positional arguments, help, version, the
 * choice of mode, options that belong to another mode, the profile name and the run options. Only
 * then is the result filled in. AnswerCommandLine prints the text that a Help, Version or Invalid
 * result carries.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>
#include <cstdio>

#include "app/run_options.h"
#include "core/product.h"
#include "core/profile.h"

namespace {

// Options that QApplication takes from the line itself; they are known here only so that
// they pass.
constexpr std::array kQtOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                         "display", "geometry", "name", "style", "stylesheet",
                                         "qmljsdebugger"};
// Qt options that take no value; addQtOption gives these an empty value name.
constexpr std::array kQtFlags{"reverse", "widgetcount", "nograb", "dograb"};

// Falls back to the built-in name when there are no arguments or the first one ends in a separator
// and so has no file name.
QString programName(const QStringList& arguments) {
  const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
  return name.isEmpty() ? QStringLiteral("tarnwick") : name;
}

// An empty valueName declares a flag; any other valueName declares an option that takes the next
// argument as its value.
void addQtOption(QCommandLineParser& parser, const char* name, const QString& valueName) {
  QCommandLineOption option(QString::fromLatin1(name), QString(), valueName);
  option.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(option);
}

CommandLine answer(CommandLine::Mode mode, const QString& text) {
  CommandLine command;
  command.mode = mode;
  command.text = text;
  return command;
}

// Gives one line of the form "tarnwick: Unexpected argument 'x'. Try 'tarnwick --help'." with the
// program name as it was run.
CommandLine invalid(const QString& name, const QString& reason) {
  // One line, even when the reason quotes a value with a line break in it.
  QString line = reason;
  // A reason such as "bad\nvalue" is printed as the four characters "bad\nvalue", so the message
  // stays on one line.
  line.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
  return answer(CommandLine::Mode::Invalid, QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(name, line));
}

}  // namespace

// Decodes each argument from the local 8-bit encoding, so names outside ASCII come through as the
// system gives them.
QStringList ArgumentList(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Takes a webcam picture every few seconds to every day and saves it, fitted to a chosen\n"
      "size, as a JPEG or BMP file named after the date and time. Without options it opens\n"
      "its window."));
  // Qt's options come with one dash: "-platform xcb".
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and ends."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and ends."));
  const QCommandLineOption headless(QStringLiteral("headless"),
                                    QStringLiteral("Captures on the stored settings with no window and no display."));
  const QCommandLineOption shot(QStringLiteral("shot"),
                                QStringLiteral("Takes one shot now with the stored settings and prints its path."));
  const QCommandLineOption output(QStringLiteral("output"),
                                  QStringLiteral("With --shot: writes to this folder or file instead."),
                                  QStringLiteral("PATH"));
  const QCommandLineOption timelapse(QStringLiteral("timelapse"),
                                     QStringLiteral("Makes a film of the shots in FOLDER as OUTPUT (.webm)."));
  const QCommandLineOption fps(QStringLiteral("fps"), QStringLiteral("With --timelapse: frames a second, 1 to 60 (25)."),
                               QStringLiteral("N"));
  const QCommandLineOption from(QStringLiteral("from"),
                                QStringLiteral("With --timelapse: the first shot's time (2026-12-12 16:22)."),
                                QStringLiteral("TIME"));
  const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("With --timelapse: the last shot's time."),
                              QStringLiteral("TIME"));
  const QCommandLineOption publish(QStringLiteral("publish"),
                                   QStringLiteral("With --timelapse: publishes the film to PublishTo as well, and "
                                                  "ends when it is there."));
  const QCommandLineOption listCameras(QStringLiteral("list-cameras"),
                                       QStringLiteral("Lists the cameras by the names the Camera setting takes, "
                                                      "and the test picture."));
  const QCommandLineOption profile(QStringLiteral("profile"),
                                   QStringLiteral("Runs the window, --headless or --shot on the profile NAME: its "
                                                  "own settings file and its own capture."),
                                   QStringLiteral("NAME"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOptions({headless, shot, output, timelapse, fps, from, to, publish, listCameras, profile});
  // The run options (--folder, --interval and the like) come from RunOptions, and RunOptionsGiven
  // and ReadRunOptions read them back below.
  parser.addOptions(RunOptions());
  parser.addPositionalArgument(QStringLiteral("FOLDER OUTPUT"), QStringLiteral("With --timelapse."));
  for (const char* name : kQtOptionsWithValue) addQtOption(parser, name, QStringLiteral("value"));
  for (const char* name : kQtFlags) addQtOption(parser, name, QString());

  const QString name = programName(arguments);
  // parse, not process: an unknown option or a missing value becomes an Invalid result instead of
  // ending the program.
  if (!parser.parse(arguments)) return invalid(name, parser.errorText());
  const QStringList places = parser.positionalArguments();
  const bool makingFilm = parser.isSet(timelapse);
  // Positional arguments are checked before --help, so "tarnwick x --help" is refused and does not
  // print the help.
  if (!makingFilm && !places.isEmpty()) {
    return invalid(name, QStringLiteral("Unexpected argument '%1'.").arg(places.first()));
  }
  // Help and version are answered before the mode checks, so "--help --shot" still prints the
  // help.
  if (parser.isSet(help)) {
    // The parser's own usage line names the program only once an application object exists.
    const QString text = parser.helpText();
    // Everything from the first line break on is kept; only the parser's own first line is
    // replaced by one that carries the name.
    return answer(CommandLine::Mode::Help,
                  QStringLiteral("Usage: %1 [options]").arg(name) + text.mid(text.indexOf(QLatin1Char('\n'))));
  }
  if (parser.isSet(version)) {
    return answer(CommandLine::Mode::Version, QStringLiteral("%1 %2\n").arg(name, QLatin1String(kVersion)));
  }
  const bool listing = parser.isSet(listCameras);
  // Counts the chosen modes; for example "--shot --headless" gives 2 and is refused. The window
  // mode needs none of them.
  if (static_cast<int>(parser.isSet(headless)) + static_cast<int>(parser.isSet(shot)) +
          static_cast<int>(makingFilm) + static_cast<int>(listing) > 1) {
    return invalid(name, QStringLiteral("Choose one of --headless, --shot, --timelapse and --list-cameras."));
  }
  if (parser.isSet(output) && !parser.isSet(shot)) return invalid(name, QStringLiteral("--output goes with --shot."));
  // The message names the option's first name, for example "--fps goes with --timelapse."
  for (const QCommandLineOption* filmOption : {&fps, &from, &to, &publish}) {
    if (parser.isSet(*filmOption) && !makingFilm) {
      return invalid(name, QStringLiteral("--%1 goes with --timelapse.").arg(filmOption->names().first()));
    }
  }
  if (parser.isSet(profile) && (makingFilm || listing)) {
    return invalid(name, QStringLiteral("--profile goes with the window, --headless or --shot."));
  }
  const QStringList runOptions = RunOptionsGiven(parser);
  const bool capturing = parser.isSet(headless) || parser.isSet(shot);
  // Names only the first run option given, even when several were given outside --headless and
  // --shot.
  if (!runOptions.isEmpty() && !capturing) {
    return invalid(name, QStringLiteral("--%1 goes with --headless or --shot.").arg(runOptions.first()));
  }
  if (runOptions.contains(QLatin1String("interval")) && !parser.isSet(headless)) {
    return invalid(name, QStringLiteral("--interval goes with --headless."));
  }
  // --folder and --output both choose where the shot is written, so only one of them is taken.
  if (runOptions.contains(QLatin1String("folder")) && parser.isSet(output)) {
    return invalid(name, QStringLiteral("Choose one of --folder and --output."));
  }
  CommandLine command;
  if (parser.isSet(profile)) {
    command.profile = parser.value(profile);
    // The name is checked here so that a bad profile is refused before any settings file is opened
    // for it.
    if (!IsProfileName(command.profile)) {
      return invalid(name, QStringLiteral("--profile takes a name of letters, digits, \"-\" and \"_\" "
                                          "(at most 64), not \"%1\".")
                               .arg(command.profile));
    }
  }
  // ReadRunOptions fills runValues and returns a reason when a value cannot be used; an empty
  // reason means every value was accepted.
  if (const QString wrong = ReadRunOptions(parser, &command.runValues); !wrong.isEmpty()) return invalid(name, wrong);
  // At most one of the following branches can apply after the count above, so their order does not
  // pick the mode; with none of them the mode stays Window.
  if (listing) command.mode = CommandLine::Mode::ListCameras;
  if (parser.isSet(headless)) command.mode = CommandLine::Mode::Headless;
  if (parser.isSet(shot)) {
    command.mode = CommandLine::Mode::Shot;
    command.output = parser.value(output);
  }
  if (makingFilm) {
    // Exactly two positional arguments are needed: one gives "needs a FOLDER and an OUTPUT" and
    // three give the same message.
    if (places.size() != 2) return invalid(name, QStringLiteral("--timelapse needs a FOLDER and an OUTPUT."));
    command.mode = CommandLine::Mode::Timelapse;
    command.shotsFolder = places[0];
    command.film = places[1];
    // fps, from and to are kept as the text given; an option that was not given gives an empty
    // string.
    command.fps = parser.value(fps);
    command.from = parser.value(from);
    command.to = parser.value(to);
    command.publish = parser.isSet(publish);
  }
  return command;
}

// Invalid goes to stderr with status 2; Help and Version go to stdout with status 0.
int AnswerCommandLine(const CommandLine& command) {
  const bool failed = command.mode == CommandLine::Mode::Invalid;
  std::fputs(command.text.toLocal8Bit().constData(), failed ? stderr : stdout);
  return failed ? 2 : 0;
}
