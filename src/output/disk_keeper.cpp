/*
 * Runs retention and the free-space guard before each shot. Retention is throttled by the folder
 * and time of the last pass. The guard compares the probe's free bytes with the stored MB limit. A
 * limit of zero or below turns its option off.
 */
#include "output/disk_keeper.h"

#include "core/settings.h"
#include "output/retention.h"

using settings::Key;

namespace {

constexpr qint64 kBytesPerMB = 1024 * 1024;
constexpr qint64 kSecondsBetweenPasses = 3600;

}  // namespace

DiskKeeper::DiskKeeper(std::unique_ptr<FreeSpaceProbe> probe, WallClock clock)
    : probe_(std::move(probe)), clock_(std::move(clock)) {}

void DiskKeeper::deleteExpiredShots(const QString& folder) {
  const int keepDays = settings::GetIntSetting(Key::KeepDays);
  if (keepDays <= 0) return;
  const QDateTime now = clock_();
  // A clock set back starts the hour afresh.
  const bool due = folder != passFolder_ || !passTime_.isValid() || now < passTime_ ||
                   passTime_.secsTo(now) >= kSecondsBetweenPasses;
  // A pass at 10:00:00 in the same folder makes a call at 10:59:59 wait (3599 s) and one at
  // 11:00:00 run.
  if (!due) return;
  // The pass is recorded before deleting, so it is not retried on the next call.
  passFolder_ = folder;
  passTime_ = now;
  DeleteExpiredShots(folder, keepDays, now);
}

std::optional<LowSpace> DiskKeeper::beforeShot(const QString& folder) {
  deleteExpiredShots(folder);
  const int limitMB = settings::GetIntSetting(Key::MinFreeMB);
  if (limitMB <= 0) return std::nullopt;
  const std::optional<qint64> free = probe_->freeBytes(folder);
  // A folder that cannot be asked is the shot's to report.
  if (!free || *free >= limitMB * kBytesPerMB) return std::nullopt;
  // Integer division rounds down: 524,287,999 free bytes report 499 MB against a limit of 500.
  return LowSpace{*free / kBytesPerMB, limitMB};
}
