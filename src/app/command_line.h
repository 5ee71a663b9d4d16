#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "core/settings.h"

// What the command line asks for. It is read before the program connects to a display,
// so that --help and --version answer on a machine without one.
struct CommandLine {
  enum class Mode { Window, Headless, Shot, Timelapse, ListCameras, Help, Version, Invalid };
  Mode mode = Mode::Window;
  // The help text, the version line, or why the line cannot be read.
  QString text;
  // --profile NAME: the profile the window, --headless or --shot runs on ("": the default).
  QString profile;
  // The settings that --headless or --shot reads in place of the stored ones, from
  // --folder, --interval, --camera, --size, --format and --quality.
  QMap<settings::Key, QString> runValues;
  // --shot: the folder or file to write instead of the save folder ("": the save folder).
  QString output;
  // --timelapse FOLDER OUTPUT [--fps N] [--from TIME] [--to TIME] [--publish]
  QString shotsFolder;
  QString film;
  QString fps;
  QString from;
  QString to;
  bool publish = false;
};

// The arguments as the program received them, its own name first.
QStringList ArgumentList(int argc, char* argv[]);

// Reads the arguments. Qt's own options (-platform, -style, -session, ...) are left for
// the window system: they ask for the window like no option at all.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints the help or the version on stdout, or the reason on stderr, and returns the
// exit status: 0, or 2 for a line that cannot be read. Only for Help, Version and Invalid.
int AnswerCommandLine(const CommandLine& command);
