#include "capture/frame_slot.h"

#include <gst/gst.h>

#include <algorithm>

FrameSlot::~FrameSlot() { clear(); }

void FrameSlot::restart() {
  std::lock_guard lock(mutex_);
  if (newest_) gst_sample_unref(newest_);
  newest_ = nullptr;
  frames_ = 0;
  failure_.clear();
  lastSign_ = Clock::now();
}

void FrameSlot::clear() {
  std::lock_guard lock(mutex_);
  if (newest_) gst_sample_unref(newest_);
  newest_ = nullptr;
}

void FrameSlot::put(GstSample* sample) {
  GstSample* previous = nullptr;
  {
    std::lock_guard lock(mutex_);
    previous = newest_;
    newest_ = sample;
    newestArrival_ = lastSign_ = Clock::now();
    ++frames_;
  }
  changed_.notify_all();
  if (previous) gst_sample_unref(previous);
}

void FrameSlot::fail(const QString& reason) {
  {
    std::lock_guard lock(mutex_);
    if (failure_.isEmpty()) failure_ = reason;
  }
  changed_.notify_all();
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
    ++cancellations_;
  }
  changed_.notify_all();
}

std::uint64_t FrameSlot::cancellations() const {
  std::lock_guard lock(mutex_);
  return cancellations_;
}

FrameSlot::Taken FrameSlot::wait(Clock::time_point due, Clock::time_point deadline,
                                 std::uint64_t cancellations) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancellations_ != cancellations) return {Outcome::Cancelled, nullptr, {}};
    if (newest_ && frames_ > kSettleFrames && newestArrival_ >= due) {
      return {Outcome::Frame, gst_sample_ref(newest_), {}};
    }
    const Clock::time_point now = Clock::now();
    const QString reason = troubleLocked(now);
    if (!reason.isEmpty()) return {Outcome::Failed, nullptr, reason};
    if (now >= deadline) return {Outcome::TimedOut, nullptr, {}};
    changed_.wait_until(lock, std::min(deadline, lastSign_ + kSilenceLimit));
  }
}
