#pragma once

#include <QString>

#include <memory>

#include "capture/camera.h"
#include "capture/frame_slot.h"

class CameraStream;

// The camera over GStreamer. Opening it starts a stream whose frames are only counted until
// one is taken; only that one is decoded. A stream that is still starting when a grab's wait
// runs out is kept for the next grab; one that failed (error, end, silence) is let go and
// the next call opens the camera afresh. A failure is logged once per outage: when the camera
// fails after a picture (or at its first try), not again until it gives one.
class GstCamera : public Camera {
 public:
  // The camera that the text of the setting "Camera" names (see MakeCameraInput). Its mode is
  // chosen at each opening for the settings "Width" and "Height".
  explicit GstCamera(QString camera);
  // A camera whose pictures come from a GStreamer launch description, e.g.
  // "videotestsrc is-live=true ! video/x-raw,width=320,height=240".
  static std::unique_ptr<GstCamera> FromLaunch(QString description);

  ~GstCamera() override;
  GstCamera(const GstCamera&) = delete;
  GstCamera& operator=(const GstCamera&) = delete;

  QString warmUp() override;
  Grab grab(Clock::time_point due, std::chrono::milliseconds wait) override;
  void release() override;
  void cancel() override;

 private:
  GstCamera(QString text, bool launch);
  // Keeps a healthy stream, else opens one: "" or why it cannot be opened.
  QString open();
  void closeStream();
  // Logs the failure that begins an outage; "" marks a success, which ends it.
  void note(const QString& reason);

  const QString text_;
  const bool launch_;
  // Shared with the stream's callbacks, which GStreamer may still run as the stream stops.
  const std::shared_ptr<FrameSlot> slot_ = std::make_shared<FrameSlot>();
  std::unique_ptr<CameraStream> stream_;
  bool failing_ = false;
};
