#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>
#include <cstdio>

#include "core/product.h"

namespace {

// Options that QApplication takes from the line itself; they are known here only so that
// they pass.
constexpr std::array kQtOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                         "display", "geometry", "name", "style", "stylesheet",
                                         "qmljsdebugger"};
constexpr std::array kQtFlags{"reverse", "widgetcount", "nograb", "dograb"};

QString programName(const QStringList& arguments) {
  const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
  return name.isEmpty() ? QStringLiteral("tarnwick") : name;
}

void addQtOption(QCommandLineParser& parser, const char* name, const QString& valueName) {
  QCommandLineOption option(QString::fromLatin1(name), QString(), valueName);
  option.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(option);
}

CommandLine invalid(const QString& name, const QString& reason) {
  return {CommandLine::Mode::Invalid, QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(name, reason)};
}

}  // namespace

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
  parser.addOption(help);
  parser.addOption(version);
  for (const char* name : kQtOptionsWithValue) addQtOption(parser, name, QStringLiteral("value"));
  for (const char* name : kQtFlags) addQtOption(parser, name, QString());

  const QString name = programName(arguments);
  if (!parser.parse(arguments)) return invalid(name, parser.errorText());
  if (!parser.positionalArguments().isEmpty()) {
    return invalid(name, QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
  }
  if (parser.isSet(help)) {
    // The parser's own usage line names the program only once an application object exists.
    const QString text = parser.helpText();
    return {CommandLine::Mode::Help,
            QStringLiteral("Usage: %1 [options]").arg(name) + text.mid(text.indexOf(QLatin1Char('\n')))};
  }
  if (parser.isSet(version)) {
    return {CommandLine::Mode::Version, QStringLiteral("%1 %2\n").arg(name, QLatin1String(kVersion))};
  }
  return {};
}

int AnswerCommandLine(const CommandLine& command) {
  const bool failed = command.mode == CommandLine::Mode::Invalid;
  std::fputs(command.text.toLocal8Bit().constData(), failed ? stderr : stdout);
  return failed ? 2 : 0;
}
