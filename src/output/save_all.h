#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

// What a shot reads from the main window at the moment it is taken.
struct ShotOptions {
  QString folder;     // Text1
  bool jpeg = true;   // OptJPG
  int quality = 85;   // Slider1, 0..100
  QString maxWidth;   // lblWidth.Tag
  QString maxHeight;  // lblHeight.Tag
};

// Where a shot reads the local date and time for its name.
using ShotClock = std::function<QDateTime()>;

// Takes one shot: checks the folder, grabs a frame, fits it and writes it once, as JPEG or
// BMP, under "SS " + the date and time; then removes "temp.bmp" and "temp.jpg" from the
// folder. Every problem is shown to the user here. Returns the written path, or "" when no
// file was written. Leaves the camera as it is. `clock` is read once, after the grab, while
// the path is built: opening a cold camera can take seconds, and the name tells when the
// picture was taken.
QString SaveAll(const ShotOptions& options,
                const ShotClock& clock = [] { return QDateTime::currentDateTime(); },
                const QLocale& locale = QLocale());
