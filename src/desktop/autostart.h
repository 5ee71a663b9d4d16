#pragma once

#include <QCoreApplication>
#include <QString>

// Starting with the desktop: a per-user XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<executable file name>.desktop that runs the executable; for
// the profile NAME (core/profile.h) <executable file name>-NAME.desktop, which runs it with
// --profile NAME.

struct StartupResult {
  bool ok = true;
  QString reason;  // why the entry could not be written or removed; "" when ok
};

// Where the entry for the executable and the current profile lives.
QString AutostartEntryPath(const QString& executable);

// The entry's whole text; Exec holds the full path quoted so that any character survives
// (and the profile), and Icon names the installed icon.
QString AutostartEntryText(const QString& executable);

// Writes the entry atomically (the folder is made when missing).
StartupResult EnableStartup(const QString& executable = QCoreApplication::applicationFilePath());

// Removes exactly that entry; an entry that is not there is no failure.
StartupResult DisableStartup(const QString& executable = QCoreApplication::applicationFilePath());
