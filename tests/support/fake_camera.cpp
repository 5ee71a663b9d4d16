/*
 * Implements a fake camera whose every call appends a Record under one mutex, so a test can read
 * the records and counters while the capture thread calls in. grab() blocks on the condition
 * variable while held and not cancelled, and hold(false) or cancel() wakes it. After cancel(),
 * warmUp() and grab() fail until release() clears the flag; open_ and openings_ track when the
 * camera counts as opened.
 */
#include "support/fake_camera.h"

QImage FakeCamera::Frame(const QColor& colour) {
  QImage frame(64, 48, QImage::Format_RGB888);
  frame.fill(colour);
  return frame;
}

void FakeCamera::script(const QList<Grab>& grabs) {
  std::lock_guard lock(mutex_);
  script_.append(grabs);
}

void FakeCamera::setWarmUpError(const QString& reason) {
  std::lock_guard lock(mutex_);
  warmUpError_ = reason;
}

void FakeCamera::hold(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  // Notified after the lock is released, so a woken grab can take the mutex at once.
  changed_.notify_all();
}

QList<FakeCamera::Record> FakeCamera::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

int FakeCamera::count(Call call) const {
  std::lock_guard lock(mutex_);
  int calls = 0;
  for (const Record& record : records_) calls += record.call == call ? 1 : 0;
  return calls;
}

bool FakeCamera::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

int FakeCamera::openings() const {
  std::lock_guard lock(mutex_);
  return openings_;
}

int FakeCamera::waitingGrabs() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

QString FakeCamera::warmUp() {
  std::lock_guard lock(mutex_);
  records_.append({Call::WarmUp});
  if (cancelled_) return QStringLiteral("the grab was cancelled");
  // Only a warm-up that succeeds on a closed camera counts as an opening; a failing one leaves the
  // camera closed.
  if (!open_ && warmUpError_.isEmpty()) ++openings_;
  open_ = warmUpError_.isEmpty();
  return warmUpError_;
}

Grab FakeCamera::grab(Clock::time_point due, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  records_.append({Call::Grab, due, wait});
  ++waiting_;
  // The predicate is checked again on each wake, so a spurious wake-up does not let a held grab
  // through.
  changed_.wait(lock, [&] { return !held_ || cancelled_; });
  --waiting_;
  if (cancelled_) return {{}, QStringLiteral("the grab was cancelled")};
  if (!open_) ++openings_;
  open_ = true;
  // Once the script runs out, each grab brings the default frame with no failure.
  return script_.isEmpty() ? Grab{Frame(), {}} : script_.takeFirst();
}

void FakeCamera::release() {
  std::lock_guard lock(mutex_);
  records_.append({Call::Release});
  open_ = false;
  cancelled_ = false;
}

void FakeCamera::cancel() {
  {
    std::lock_guard lock(mutex_);
    records_.append({Call::Cancel});
    cancelled_ = true;
  }
  changed_.notify_all();
}
