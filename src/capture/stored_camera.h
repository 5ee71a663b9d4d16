#pragma once

#include <QString>

#include <memory>
#include <mutex>

#include "capture/camera.h"

class GstCamera;

// The camera that the setting "Camera" names at the moment it is opened: a choice made
// while the program runs (in the menu, or in the settings file) applies from the next grab.
class StoredCamera : public Camera {
 public:
  StoredCamera();
  ~StoredCamera() override;

  QString warmUp() override;
  // A failed grab's reason begins with the camera: "the test picture: ...".
  Grab grab(Clock::time_point due, std::chrono::milliseconds wait) override;
  void release() override;
  void cancel() override;

 private:
  // The camera of the stored choice; a changed choice lets the old one go.
  GstCamera& current();

  QString choice_;
  std::unique_ptr<GstCamera> camera_;
  std::mutex mutex_;  // cancel() comes from another thread while the camera may change
  bool cancelled_ = false;  // a camera chosen before the next release() starts cancelled
};
