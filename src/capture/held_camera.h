#pragma once

#include "capture/camera.h"

// A camera that stays open while it is held: whatever lets it go meanwhile (the end of a
// shot, the schedule between shots) leaves it streaming, so that a shot takes its frame from
// the stream the preview keeps running. Every call but cancel() comes from the camera's own
// thread.
class HeldCamera : public Camera {
 public:
  explicit HeldCamera(Camera& camera) : camera_(camera) {}

  // From now on release() leaves the camera open.
  void hold() { held_ = true; }
  // Lets the camera go now; the next warmUp() or grab() opens it as usual.
  void letGo();

  QString warmUp() override { return camera_.warmUp(); }
  Grab grab(Clock::time_point due, std::chrono::milliseconds wait) override {
    return camera_.grab(due, wait);
  }
  void release() override;
  void cancel() override { camera_.cancel(); }

 private:
  Camera& camera_;
  bool held_ = false;
};
