/*
 * Keeps one GstCamera for the current "Camera" setting and replaces it when the setting changes. A
 * cancel is remembered under the mutex, so a camera made before the next release() starts out
 * cancelled.
 */
#include "capture/stored_camera.h"

#include "capture/camera_input.h"
#include "capture/gst_camera.h"
#include "core/settings.h"

StoredCamera::StoredCamera() = default;
StoredCamera::~StoredCamera() = default;

GstCamera& StoredCamera::current() {
  const QString choice = settings::GetSetting(settings::Key::Camera);
  if (!camera_ || choice != choice_) {
    auto chosen = std::make_unique<GstCamera>(choice);
    // The new camera is built outside the lock. The swap happens under the lock, so a concurrent
    // cancel() reaches either the old camera or the fully installed new one.
    const std::lock_guard lock(mutex_);
    if (cancelled_) chosen->cancel();
    if (camera_) camera_->release();
    camera_ = std::move(chosen);
    choice_ = choice;
  }
  return *camera_;
}

QString StoredCamera::warmUp() { return current().warmUp(); }

Grab StoredCamera::grab(Clock::time_point due, std::chrono::milliseconds wait) {
  Grab grab = current().grab(due, wait);
  // Whoever reads the reason learns which camera failed.
  if (grab.frame.isNull()) grab.error = CameraDescription(choice_) + QStringLiteral(": ") + grab.error;
  return grab;
}

void StoredCamera::release() {
  const std::lock_guard lock(mutex_);
  cancelled_ = false;
  if (camera_) camera_->release();
}

void StoredCamera::cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (camera_) camera_->cancel();
}
