#pragma once

#include <QImage>
#include <QString>

#include <chrono>

// What a grab brings back: the frame, or a null frame and the reason it failed.
struct Grab {
  QImage frame;
  QString error;
};

// One camera. Every call but cancel() comes from the one thread that owns the camera (the
// capture thread, never the window's), so a call may wait; cancel() may come from any thread.
class Camera {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Camera() = default;

  // A pre-shot grab: opens the camera and starts its stream when it is not streaming, or
  // keeps it going; does not wait for a frame. "" or the reason the camera cannot be opened.
  virtual QString warmUp() = 0;

  // The first frame captured at or after `due`, once the camera has settled (opening it when
  // it is not streaming). Waits at most `wait`. A stream still starting when the wait runs
  // out is kept for the next call; a camera that failed (an error, the end of its stream, or
  // no frame for a long time) is let go and opened afresh next time.
  virtual Grab grab(Clock::time_point due, std::chrono::milliseconds wait) = 0;

  // Lets the device go at once and ends a cancel; the next warmUp() or grab() opens it again.
  virtual void release() = 0;

  // Ends a grab that is waiting now, and makes every warmUp() and grab() until the next
  // release() fail at once: a cancel that comes while a shot is being set up, before its
  // grab waits, is not lost.
  virtual void cancel() = 0;
};
