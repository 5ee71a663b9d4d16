#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

// One playing pipeline: source ! decodebin ! appsink. The appsink keeps only the newest
// frame, in the format the camera delivers; only the frames taken are converted to RGB. Failures reported on the bus (no such device, busy, negotiation,
// unplugged, end of stream) end the current wait with an error instead of a hang.
class CameraPipeline {
 public:
  // Takes the source and sets the pipeline playing; nullptr with `error` set on failure.
  static std::unique_ptr<CameraPipeline> Start(GstElement* source, QString* error);

  ~CameraPipeline();
  CameraPipeline(const CameraPipeline&) = delete;
  CameraPipeline& operator=(const CameraPipeline&) = delete;

  // A frame whose capture began after this call, as RGB; a null image with `error` set when
  // none came within `wait` or the pipeline failed.
  QImage FreshFrame(std::chrono::milliseconds wait, QString* error);
  // Waits for a fresh frame and lets it go unconverted; false with `error` set as above.
  bool SkipFrame(std::chrono::milliseconds wait, QString* error);

 private:
  CameraPipeline(GstElement* pipeline, GstElement* sink);
  // A sample whose capture began after this call (the caller unrefs it), or nullptr.
  GstSample* FreshSample(std::chrono::milliseconds wait, QString* error);
  // The error or end of stream waiting on the bus, or "".
  QString BusFailure();

  GstElement* pipeline_;
  GstElement* sink_;
  GstBus* bus_;
};
