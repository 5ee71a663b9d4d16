/*
 * Lists the cameras GStreamer's device monitor reports as video sources, and finds one of them
 * again by display name. Each listed camera carries a value to store. That value is the udev link
 * in the id folder that resolves to the same device node, or else the display name. The caller
 * owns each device list from the monitor, which is freed after each walk.
 */
#include "capture/camera_devices.h"

#include <QDir>
#include <QFileInfo>

#include <gst/gst.h>

#include "capture/gstreamer_start.h"

namespace {

// The devices the monitor lists as video sources; the caller frees the list.
GList* VideoSources() {
  const GstRef<GstDeviceMonitor> monitor(gst_device_monitor_new());
  gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
  return gst_device_monitor_get_devices(monitor.get());
}

void FreeDevices(GList* devices) { g_list_free_full(devices, gst_object_unref); }

QString DisplayName(GstDevice* device) {
  gchar* name = gst_device_get_display_name(device);
  QString text = QString::fromUtf8(name);
  g_free(name);
  return text;
}

// The device node, as V4L2 devices and PipeWire's cameras tell it.
QString DevicePath(GstDevice* device) {
  GstStructure* properties = gst_device_get_properties(device);
  if (!properties) return {};
  QString path;
  // The first key present wins: "device.path" before "api.v4l2.path".
  for (const char* key : {"device.path", "api.v4l2.path"}) {
    if (const gchar* value = gst_structure_get_string(properties, key)) {
      path = QString::fromUtf8(value);
      break;
    }
  }
  gst_structure_free(properties);
  return path;
}

}  // namespace

QList<CameraEntry> ListCameras(const QString& idFolder) {
  QList<CameraEntry> cameras;
  // When GStreamer cannot start, the result is the same empty list as when no camera is found.
  if (!StartGStreamer().isEmpty()) return cameras;
  GList* devices = VideoSources();
  for (GList* item = devices; item; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    const QString name = DisplayName(device);
    cameras.append({name, StableCameraValue(name, DevicePath(device), idFolder)});
  }
  FreeDevices(devices);
  return cameras;
}

QString StableCameraValue(const QString& name, const QString& devicePath, const QString& idFolder) {
  const QString device =
      devicePath.isEmpty() ? QString() : QFileInfo(devicePath).canonicalFilePath();
  if (device.isEmpty()) return name;
  const QDir folder(idFolder);
  const QStringList links =
      folder.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& link : links) {
    const QString path = folder.filePath(link);
    if (QFileInfo(path).canonicalFilePath() == device) return path;
  }
  return name;
}

GstRef<GstDevice> FindCamera(const QString& name, QString* error) {
  GList* devices = VideoSources();
  GstRef<GstDevice> found;
  for (GList* item = devices; item && !found; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    // The device is referenced again because FreeDevices below drops the list's own references.
    if (name.isEmpty() || DisplayName(device) == name) found.reset(GST_DEVICE(gst_object_ref(device)));
  }
  FreeDevices(devices);
  if (!found) {
    *error = name.isEmpty() ? QStringLiteral("no camera found")
                            : QStringLiteral("the camera \"%1\" is not connected").arg(name);
  }
  return found;
}
