#pragma once

#include <QString>

#include "capture/gst_ref.h"

// Where a camera's frames come from, and what the pipeline needs to know about it.
struct CameraInput {
  // The source; its output pad may appear only once it plays (a URL's decoder).
  GstRef<GstElement> element;
  // The device's caps, when the device monitor knows them.
  GstRef<GstCaps> modes;
  // A device opened by its path: its modes are read from the source once it is ready.
  bool probeModes = false;
  // A video file: frames are handed on at the pace of their time stamps, as a camera's come.
  bool realTime = false;
};

// The input the setting "Camera" names:
//   ""                      the first camera the device monitor lists,
//   "test"                  moving colour bars, 640x480 at 30 frames a second,
//   "/dev/..."              the V4L2 device at that path (a /dev/v4l/by-id/ link works too),
//   rtsp://, http://, https://, file://   a network camera or a video file,
//   anything else           the camera with that display name.
// A null element with `error` set when it is missing; never another camera instead.
CameraInput MakeCameraInput(const QString& camera, QString* error);

// The camera that the setting "Camera" names, for a person: "the test picture", "the camera
// \"Acme Desk Cam\"", an address without its user name and password.
QString CameraDescription(const QString& camera);

// Whether the setting "Camera" names a network camera or a video file.
bool IsCameraAddress(const QString& camera);

// An input from a GStreamer launch description (e.g. "videotestsrc ! video/x-raw,format=NV12").
CameraInput InputFromLaunch(const QString& description, QString* error);
