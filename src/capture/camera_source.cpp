/*
 * Turns the "Camera" setting into a GStreamer source element, or into nullptr with an error text.
 * An empty setting opens the first device the monitor lists, "test" parses the built-in test
 * description into a bin, and any other text becomes a v4l2src opened on that device path.
 */
#include "capture/camera_source.h"

#include <QFile>

#include <gst/gst.h>

namespace {

// Colour bars that scroll sideways, so that every frame differs from the last.
constexpr const char* kTestPicture =
    "videotestsrc is-live=true horizontal-speed=4 ! "
    "capsfilter caps=video/x-raw,width=640,height=480,framerate=30/1";

GstElement* FirstVideoSource(QString* error) {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  GstElement* source = nullptr;
  // If the monitor cannot start, no device is tried and the caller gets "no camera found".
  if (gst_device_monitor_start(monitor)) {
    GList* devices = gst_device_monitor_get_devices(monitor);
    // Only the first listed device is used; the list and the references it holds on its devices
    // are freed right after.
    if (devices) source = gst_device_create_element(GST_DEVICE(devices->data), nullptr);
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  if (!source) *error = QStringLiteral("no camera found");
  return source;
}

GstElement* DeviceSource(const QString& path, QString* error) {
  GstElement* source = gst_element_factory_make("v4l2src", nullptr);
  if (!source) {
    *error = QStringLiteral("the GStreamer element v4l2src is missing");
    return nullptr;
  }
  // encodeName turns the path into the local file system's byte encoding.
  g_object_set(source, "device", QFile::encodeName(path).constData(), nullptr);
  return source;
}

}  // namespace

GstElement* MakeCameraSource(const QString& camera, QString* error) {
  if (camera.isEmpty()) return FirstVideoSource(error);
  if (camera == QLatin1String("test")) return MakeSourceFromDescription(kTestPicture, error);
  return DeviceSource(camera, error);
}

GstElement* MakeSourceFromDescription(const QString& description, QString* error) {
  GError* failure = nullptr;
  GstElement* source =
      gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &failure);
  if (failure) {
    *error = QString::fromUtf8(failure->message);
    g_clear_error(&failure);
    // Any error counts as a failure, even when a partial bin came back; that bin is sunk and
    // freed.
    if (source) gst_object_unref(gst_object_ref_sink(source));
    return nullptr;
  }
  return source;
}
