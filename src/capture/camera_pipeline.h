#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;

// One playing pipeline: source ! decodebin ! videoconvert ! RGB appsink. The appsink keeps
// only the newest frame. Failures reported on the bus (no such device, busy, negotiation,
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

 private:
  CameraPipeline(GstElement* pipeline, GstElement* sink);
  // The error or end of stream waiting on the bus, or "".
  QString BusFailure();

  GstElement* pipeline_;
  GstElement* sink_;
  GstBus* bus_;
};
