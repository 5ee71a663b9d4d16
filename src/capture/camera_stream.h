#pragma once

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

#include "capture/camera_input.h"
#include "capture/gst_ref.h"

class FrameSlot;

// One playing pipeline: source ! capsfilter ! appsink. The appsink keeps only the newest
// frame and hands each one, undecoded, to the slot; an error or the end of the stream on the
// bus goes to the slot as its failure. Destroying it gives back every reference it took:
// pipeline, bus, pads, caps and the messages of the bus.
class CameraStream {
 public:
  // Starts `input` in the mode chosen for `limits` (see ChooseMode), delivering into `slot`,
  // which must outlive the stream. nullptr with `error` set when it cannot start.
  static std::unique_ptr<CameraStream> Start(CameraInput input, std::optional<QSize> limits,
                                             const std::shared_ptr<FrameSlot>& slot, QString* error);

  ~CameraStream();  // stops the pipeline; no frame reaches the slot afterwards
  CameraStream(const CameraStream&) = delete;
  CameraStream& operator=(const CameraStream&) = delete;

 private:
  explicit CameraStream(GstRef<GstElement> pipeline) : pipeline_(std::move(pipeline)) {}

  GstRef<GstElement> pipeline_;
};
