#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "capture/camera.h"
#include "core/wall_clock.h"

// What a shot reads at the moment it is taken.
struct ShotOptions {
  QString folder;     // the save folder
  bool jpeg = true;   // JPEG, else BMP
  int quality = 85;   // 0..100
  QString maxWidth;   // the fitted size's width, as stored
  QString maxHeight;  // and its height
  QString outputFile; // when set, the shot goes to this file (an existing one is replaced)
  bool timeStamp = false;      // the date and time drawn into the picture
  bool sortableNames = false;  // "SS 2013-05-20 15-04-05", else the locale's form
};

// The options as the settings store holds them now.
ShotOptions ShotOptionsFromSettings();

// How a shot ended: the file written, or the failure that stopped it as its box told it.
struct ShotOutcome {
  QString path;     // the file written; "" when none was
  QString failure;  // "Folder does not exist", "Error taking screenshot.", ...; "" when written
  QString details;  // the failure's details: the folder, the camera and its reason, the system's reason
  QDateTime when;   // when the picture was taken; none when no file was written
};

// How long a shot waits for its frame: a cold camera may take this long for its first one.
inline constexpr std::chrono::milliseconds kShotFrameWait{10000};

// Takes one shot: checks the folder, grabs the first frame captured from `due` on, lets
// the camera go (on every path, a missing folder too), fits the frame and writes it once, as JPEG or BMP, under "SS " + the date
// and time (with the time stamp drawn into the fitted picture when chosen); then removes
// "temp.bmp" and "temp.jpg" from the folder. Every problem is shown to the user here.
// Returns the written path, or why no file was written. `clock` is read after the grab, while
// the path is built: opening a cold camera can take seconds, and the name and the stamp tell
// when the picture was taken.
ShotOutcome SaveAll(Camera& camera, const ShotOptions& options,
                Camera::Clock::time_point due = Camera::Clock::now(),
                const WallClock& clock = SystemTime, const QLocale& locale = QLocale());
