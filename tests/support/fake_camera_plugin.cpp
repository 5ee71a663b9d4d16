// A GStreamer plugin for tests of the whole program, found through GST_PLUGIN_PATH: the
// program's device monitor lists the cameras that TARNWICK_FAKE_CAMERAS describes, one a
// line, each as its name, caps, launch description and device path separated by tabs.
#include <QStringList>

#include "support/fake_device_provider.h"

namespace {

QList<FakeDevice> DevicesFromEnvironment() {
  QList<FakeDevice> devices;
  const QString text = qEnvironmentVariable("TARNWICK_FAKE_CAMERAS");
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    devices.append({fields.value(0), fields.value(1), fields.value(2), fields.value(3)});
  }
  return devices;
}

gboolean Init(GstPlugin* plugin) { return RegisterFakeDeviceProvider(plugin, DevicesFromEnvironment); }

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tarnwickfake, "Cameras for tests", Init, "1.0",
                  "LGPL", "Tarnwick", "https://quorvan.example")
