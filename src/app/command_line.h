#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. It is read before the program connects to a display,
// so that --help and --version answer on a machine without one.
struct CommandLine {
  enum class Mode { Window, Headless, Shot, Timelapse, Help, Version, Invalid };
  Mode mode = Mode::Window;
  // The help text, the version line, or why the line cannot be read.
  QString text;
  // --shot: the folder or file to write instead of the save folder ("": the save folder).
  QString output;
  // --timelapse FOLDER OUTPUT [--fps N] [--from TIME] [--to TIME]
  QString shotsFolder;
  QString film;
  QString fps;
  QString from;
  QString to;
};

// The arguments as the program received them, its own name first.
QStringList ArgumentList(int argc, char* argv[]);

// Reads the arguments. Qt's own options (-platform, -style, -session, ...) are left for
// the window system: they ask for the window like no option at all.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints the help or the version on stdout, or the reason on stderr, and returns the
// exit status: 0, or 2 for a line that cannot be read. Only for Help, Version and Invalid.
int AnswerCommandLine(const CommandLine& command);
