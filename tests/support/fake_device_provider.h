#pragma once

#include <QList>
#include <QString>

#include <gst/gst.h>

// Cameras that GStreamer's device monitor lists in tests, in place of hardware: each is a
// "Video/Source" device whose source element comes from a launch description.
struct FakeDevice {
  QString name;    // display name
  QString caps;    // the modes it offers, e.g. "video/x-raw,width=640,height=480,framerate=30/1"
  QString launch;  // its source, e.g. "videotestsrc is-live=true"
  QString path;    // its "device.path" property; "" for none
};

// Registers a device provider in `plugin` that lists what `devices` gives, each time the
// monitor probes. Once per process.
gboolean RegisterFakeDeviceProvider(GstPlugin* plugin, QList<FakeDevice> (*devices)());
