#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include "core/wall_clock.h"
#include "output/free_space.h"

// Too little room for a shot: what is free and the stored limit, in MB of 1,048,576 bytes.
struct LowSpace {
  qint64 freeMB;
  int limitMB;
};

// Keeps the disk of the save folder from filling up, with the stored options: deletes the
// shots older than "KeepDays" and holds a shot back while less than "MinFreeMB" is free.
// Used from one thread (the capture thread).
class DiskKeeper {
 public:
  DiskKeeper(std::unique_ptr<FreeSpaceProbe> probe, WallClock clock);

  // Retention in `folder` when it is due: at the first call for a folder, then at most once
  // an hour.
  void deleteExpiredShots(const QString& folder);

  // Before a shot: retention when due, then the guard. What is free when the shot must not
  // be written; nothing when it may.
  std::optional<LowSpace> beforeShot(const QString& folder);

 private:
  std::unique_ptr<FreeSpaceProbe> probe_;
  WallClock clock_;
  QString passFolder_;
  QDateTime passTime_;
};
