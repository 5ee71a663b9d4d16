/*
 * Drives one camera through GStreamer. open() starts GStreamer, builds the input from the text (a
 * camera name, or a launch description when launch_ is set) and starts a stream that feeds the
 * shared FrameSlot. grab() then waits on that slot and decodes only the frame it takes. A stream
 * with trouble is closed, and the next call opens it afresh. A cancel on the slot makes every call
 * return kCancelled until release() resumes it, and note() tracks the outage so that only its
 * first failure is logged.
 */
#include "capture/gst_camera.h"

#include <malloc.h>

#include <optional>
#include <utility>

#include "capture/camera_input.h"
#include "capture/camera_stream.h"
#include "capture/frame_image.h"
#include "capture/gstreamer_start.h"
#include "capture/to_int32.h"
#include "core/error_report.h"
#include "core/settings.h"

namespace {

// The size shots are fitted into; none when a dimension does not convert (it is reported
// where the shot is fitted).
std::optional<QSize> FittingLimits() {
  // The settings are read at each call, so a changed size applies to the next fitting; ToInt32
  // throws AppError for text that is not a number or is out of int range.
  try {
    return QSize(ToInt32(settings::GetSetting(settings::Key::Width)),
                 ToInt32(settings::GetSetting(settings::Key::Height)));
  } catch (const AppError&) {
    return std::nullopt;
  }
}

const QString kCancelled = QStringLiteral("the grab was cancelled");

}  // namespace

GstCamera::GstCamera(QString camera) : GstCamera(std::move(camera), false) {}

GstCamera::GstCamera(QString text, bool launch) : text_(std::move(text)), launch_(launch) {}

std::unique_ptr<GstCamera> GstCamera::FromLaunch(QString description) {
  return std::unique_ptr<GstCamera>(new GstCamera(std::move(description), true));
}

GstCamera::~GstCamera() { closeStream(); }

QString GstCamera::warmUp() {
  if (slot_->cancelled()) return kCancelled;
  const QString reason = open();
  if (!reason.isEmpty()) note(reason);
  return reason;
}

Grab GstCamera::grab(Clock::time_point due, std::chrono::milliseconds wait) {
  // The deadline is fixed before open(), so the time spent starting a stream counts against the
  // wait.
  const Clock::time_point deadline = Clock::now() + wait;
  if (slot_->cancelled()) return {{}, kCancelled};
  QString reason = open();
  if (reason.isEmpty()) {
    FrameSlot::Taken taken = slot_->wait(due, deadline);
    switch (taken.outcome) {
      case FrameSlot::Outcome::Frame: {
        QImage frame = FrameImage(taken.sample.get(), FittingLimits());
        taken.sample.reset();
        if (!frame.isNull()) {
          note({});
          return {frame, {}};
        }
        reason = QStringLiteral("the camera sent a picture that cannot be read");
        break;
      }
      case FrameSlot::Outcome::Failed:
        // A failed stream is closed here so that the next open() starts afresh; a timed-out one is
        // left open, still starting, for the next grab.
        closeStream();
        reason = taken.reason;
        break;
      case FrameSlot::Outcome::TimedOut:
        reason = QStringLiteral("no picture came in time");
        break;
      case FrameSlot::Outcome::Cancelled:
        return {{}, kCancelled};
    }
  }
  // Reached by every failure but a cancel, including a reason from open(), so each one goes
  // through the once-per-outage logging.
  note(reason);
  return {{}, reason};
}

void GstCamera::release() {
  closeStream();
  // resume() comes after closing, so a cancel made before release() lasts until here and the next
  // shot may wait again.
  slot_->resume();
  // What the stream used goes back to the system for the wait until the next shot.
  malloc_trim(0);
}

void GstCamera::cancel() { slot_->cancel(); }

QString GstCamera::open() {
  // A stream that failed or stayed silent past the slot's limit is closed first, so that the code
  // below reopens it.
  if (stream_ && !slot_->trouble().isEmpty()) closeStream();
  if (stream_) return {};
  QString error = StartGStreamer();
  if (!error.isEmpty()) return error;
  CameraInput input = launch_ ? InputFromLaunch(text_, &error) : MakeCameraInput(text_, &error);
  if (!input.element) return error;
  stream_ = CameraStream::Start(std::move(input), FittingLimits(), slot_, &error);
  return stream_ ? QString() : error;
}

void GstCamera::closeStream() {
  stream_.reset();
  slot_->clear();
}

void GstCamera::note(const QString& reason) {
  const bool failing = !reason.isEmpty();
  // Once per outage: a camera that is off may fail with a different reason at every try.
  if (failing && !failing_) qWarning("Tarnwick: the camera gave no picture: %s", qPrintable(reason));
  failing_ = failing;
}
