#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "capture/gst_ref.h"
#include "core/hand_over.h"

// The newest frame of a stream, handed from GStreamer's threads to the thread that waits for
// it. Frames are only counted and kept here, never decoded. Failures reported by the stream
// and cancellations wake the waiting thread.
class FrameSlot {
 public:
  using Clock = std::chrono::steady_clock;

  // A camera that has just started adjusts its exposure over its first frames.
  static constexpr int kSettleFrames = 5;
  // A cold camera may take this long for its first frame; a stream silent for longer is dead.
  static constexpr std::chrono::seconds kSilenceLimit{10};

  enum class Outcome { Frame, Failed, TimedOut, Cancelled };
  struct Taken {
    Outcome outcome;
    GstRef<GstSample> sample;  // for Outcome::Frame
    QString reason;            // for Outcome::Failed
  };

  // The stream's threads take the slot over when it starts and give it back when it stops,
  // inside GStreamer; the marks tell ThreadSanitizer so.
  FrameSlot() { hand_over::Release(this); }
  ~FrameSlot() { hand_over::Acquire(this); }
  FrameSlot(const FrameSlot&) = delete;
  FrameSlot& operator=(const FrameSlot&) = delete;

  // A new stream starts now: no frame counted, no failure.
  void restart();
  // The stream is gone: the kept frame is let go.
  void clear();

  // From the stream: the newest frame (the slot takes the reference), or the reason it failed.
  void put(GstSample* sample);
  void fail(const QString& reason);

  // Why the stream cannot give a frame any more (it failed, or stayed silent too long), or "".
  QString trouble() const;

  // Ends the wait() running now and every later one, until resume().
  void cancel();
  bool cancelled() const;
  void resume();

  // The first frame that arrived at or after `due`, once the stream has settled, waiting until
  // `deadline` at most.
  Taken wait(Clock::time_point due, Clock::time_point deadline);

 private:
  QString troubleLocked(Clock::time_point now) const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  GstRef<GstSample> newest_;
  Clock::time_point newestArrival_;
  Clock::time_point lastSign_;  // when the stream started or its newest frame came
  int frames_ = 0;
  QString failure_;
  bool cancelled_ = false;
};
