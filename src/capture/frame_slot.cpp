/*
 * Passes frames and failures from the stream's threads (put, fail) to a thread that waits for a
 * shot (wait). One mutex guards the newest sample, the frame count, the first failure, the cancel
 * flag and the time of the last sign of life, and the condition variable wakes the waiter on each
 * change. restart resets the counts for a new stream, and cancel stays in effect until resume.
 */
#include "capture/frame_slot.h"

#include <algorithm>
#include <utility>

// The frame let go in these is given back after the lock, as the stream's threads wait on it.
void FrameSlot::restart() {
  // Declared before the lock, the previous sample is destroyed after the lock is released.
  GstRef<GstSample> previous;
  std::lock_guard lock(mutex_);
  previous = std::move(newest_);
  frames_ = 0;
  failure_.clear();
  // Counting silence from the restart gives a new stream the full limit for its first frame.
  lastSign_ = Clock::now();
}

void FrameSlot::clear() {
  GstRef<GstSample> previous;
  std::lock_guard lock(mutex_);
  previous = std::move(newest_);
}

void FrameSlot::put(GstSample* sample) {
  hand_over::Acquire(this);
  {
    GstRef<GstSample> previous;
    {
      std::lock_guard lock(mutex_);
      previous = std::exchange(newest_, GstRef<GstSample>(sample));
      newestArrival_ = lastSign_ = Clock::now();
      // The count lets wait skip the first kSettleFrames frames of each stream.
      ++frames_;
    }
    changed_.notify_all();
  }
  hand_over::Release(this);
}

void FrameSlot::fail(const QString& reason) {
  hand_over::Acquire(this);
  {
    std::lock_guard lock(mutex_);
    // Only the first failure is kept; later ones are ignored until restart.
    if (failure_.isEmpty()) failure_ = reason;
  }
  changed_.notify_all();
  hand_over::Release(this);
}

QString FrameSlot::trouble() const {
  std::lock_guard lock(mutex_);
  return troubleLocked(Clock::now());
}

QString FrameSlot::troubleLocked(Clock::time_point now) const {
  if (!failure_.isEmpty()) return failure_;
  if (now >= lastSign_ + kSilenceLimit) {
    return QStringLiteral("the camera sent no picture for %1 s").arg(kSilenceLimit.count());
  }
  return {};
}

void FrameSlot::cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

bool FrameSlot::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void FrameSlot::resume() {
  std::lock_guard lock(mutex_);
  cancelled_ = false;
}

FrameSlot::Taken FrameSlot::wait(Clock::time_point due, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancelled_) return {Outcome::Cancelled, nullptr, {}};
    // A frame counts only after more than kSettleFrames have come and when it arrived at or after
    // `due`.
    if (newest_ && frames_ > kSettleFrames && newestArrival_ >= due) {
      // The caller gets a reference of its own; the slot keeps the newest frame.
      return {Outcome::Frame, GstRef<GstSample>(gst_sample_ref(newest_.get())), {}};
    }
    const Clock::time_point now = Clock::now();
    const QString reason = troubleLocked(now);
    if (!reason.isEmpty()) return {Outcome::Failed, nullptr, reason};
    if (now >= deadline) return {Outcome::TimedOut, nullptr, {}};
    // Wakes no later than the moment silence would be reached, so a silent camera is reported even
    // when nothing calls put.
    changed_.wait_until(lock, std::min(deadline, lastSign_ + kSilenceLimit));
  }
}
