/*
 * Keeps this process's list of fake cameras behind a mutex and registers, once, a static plugin
 * whose provider reads that list at each probe. The first SetFakeDevices call starts GStreamer and
 * registers the plugin; every call then replaces the list.
 */
#include "support/fake_devices.h"

#include <mutex>

#include "capture/gstreamer_start.h"

namespace {

std::mutex devicesMutex;
QList<FakeDevice> fakeDevices;

QList<FakeDevice> CurrentDevices() {
  std::lock_guard lock(devicesMutex);
  return fakeDevices;
}

gboolean RegisterProvider(GstPlugin* plugin) { return RegisterFakeDeviceProvider(plugin, CurrentDevices); }

}  // namespace

void SetFakeDevices(const QList<FakeDevice>& devices) {
  // Set on the first call only, so a failure then stops every later call at qFatal.
  static const bool registered =
      StartGStreamer().isEmpty() &&
      gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "tarnwickfake",
                                 "Cameras for tests", RegisterProvider, "1.0", "LGPL", "tarnwick",
                                 "Tarnwick", "https://quorvan.example");
  if (!registered) qFatal("the fake cameras cannot be registered with GStreamer");
  std::lock_guard lock(devicesMutex);
  // CurrentDevices copies the list under the same lock, so a probe never sees it half written.
  fakeDevices = devices;
}
