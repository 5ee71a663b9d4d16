#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// The real program ($TARNWICK_BINARY) without a desktop: no DISPLAY, no WAYLAND_DISPLAY, no Qt
// platform named, in a known locale, with the private folders of the test's environment
// (TestEnvironment) and the `extra` variables.
std::unique_ptr<QProcess> StartWithoutDisplay(const QStringList& arguments,
                                              const QProcessEnvironment& extra = {});

struct ProgramRun {
  int status = -1;  // -1: it crashed or did not end within a minute
  QString out;
  QString err;
};

// Runs the program as above to its end.
ProgramRun RunWithoutDisplay(const QStringList& arguments, const QProcessEnvironment& extra = {});

// Ends a program started above as SIGTERM does, and returns what it wrote on standard error
// since it was last read.
ProgramRun Terminate(QProcess& program);
