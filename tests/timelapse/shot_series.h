#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

// A folder of shots as a person's save folder holds them after a night of capture, named
// with the en_US locale: 50 frames ten minutes apart from 2026-12-31 20:00 to 2027-01-01
// 04:10, crossing midnight and the year, so that the names' text order is not their time
// order. Even frames have regional names ("SS 12 31 2026 8 00 00 PM.JPG", midnight as the
// date alone), odd frames sortable ones; frame 29's second shot in the same second is frame
// 30 ("... (2).JPG"); frame 20 has a name that tells no time ("holiday.JPG") and its time
// as modification time. Every seventh frame is a BMP. Most frames are 320x240; every fifth
// from frame 3 is 400x160 (wider, so it is letterboxed). Each frame is one solid colour that
// tells its number (FrameColour). Beside them: one corrupt shot, and files that are not
// shots (a small-letter ".jpg" picture, a text file).
struct ShotSeries {
  static constexpr int kFrames = 50;
  static constexpr QSize kCommonSize{320, 240};
  static constexpr QSize kWideSize{400, 160};

  // Writes the series into `folder`; false when a file could not be written.
  static bool Write(const QString& folder);

  static QColor FrameColour(int frame);
  // The frame a colour read back from a film tells; -1 when it tells none.
  static int FrameOfColour(const QColor& colour);
  static QDateTime FrameTime(int frame);
  static bool IsWide(int frame) { return frame % 5 == 3; }
};
