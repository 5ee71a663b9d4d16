#pragma once

#include <QDateTime>
#include <QMutex>

#include "core/wall_clock.h"

// A wall clock that stands still until the test moves it; read from any thread.
class ManualClock {
 public:
  explicit ManualClock(const QDateTime& now) : now_(now) {}

  void set(const QDateTime& now) {
    const QMutexLocker lock(&mutex_);
    now_ = now;
  }
  void advanceSeconds(qint64 seconds) {
    const QMutexLocker lock(&mutex_);
    now_ = now_.addSecs(seconds);
  }
  QDateTime now() const {
    const QMutexLocker lock(&mutex_);
    return now_;
  }
  // The clock to hand in; it reads this object, which must outlive its users.
  WallClock clock() const {
    return [this] { return now(); };
  }

 private:
  mutable QMutex mutex_;
  QDateTime now_;
};
