#pragma once

#include <QList>
#include <QString>

#include "capture/gst_ref.h"

// Where udev keeps a link per camera, named after its maker, model and serial number.
inline constexpr const char* kCameraIdFolder = "/dev/v4l/by-id";

// A camera for the menu: what the user sees and what the setting "Camera" stores for it.
struct CameraEntry {
  QString name;
  QString value;

  bool operator==(const CameraEntry&) const = default;
};

// The cameras GStreamer's device monitor lists, in its order; none when GStreamer cannot
// start. Probes the devices, so it runs off the window's thread.
QList<CameraEntry> ListCameras(const QString& idFolder = kCameraIdFolder);

// What finds the camera at `devicePath` again after a restart or a replugging: the link in
// `idFolder` that leads to that device, else its display name (which the monitor looks up).
QString StableCameraValue(const QString& name, const QString& devicePath, const QString& idFolder);

// The first camera the monitor lists (for an empty `name`) or the one whose display name is
// `name`, or none with `error` set. Never another camera than the one named.
GstRef<GstDevice> FindCamera(const QString& name, QString* error);
