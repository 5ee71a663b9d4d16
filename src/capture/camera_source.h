#pragma once

#include <QString>

typedef struct _GstElement GstElement;

// The source element for the setting "Camera": "" = the first video source that the
// device monitor lists, "test" = a moving test picture (640x480),
// anything else = the V4L2 device at that path. nullptr with `error` set when there is none.
GstElement* MakeCameraSource(const QString& camera, QString* error);

// A source from a GStreamer launch description, e.g. "videotestsrc num-buffers=8".
GstElement* MakeSourceFromDescription(const QString& description, QString* error);
