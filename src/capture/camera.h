#pragma once

#include <QImage>

// The program's one connection to the camera, chosen by the setting "Camera":
// "" = the first video source found, a device path such as "/dev/video2" = that device,
// "test" = a built-in moving test picture.

// Makes the camera named by the settings ready; trapping routine (reports a "Width" or
// "Height" that does not convert, at line 100). Does not keep the device open.
void StartWebCam();

// Releases the device at once.
void StopWebCam();

// Puts one fresh frame into the frame buffer; returns 0, or 1 when no frame came within
// a bounded time. Opens the device first when it is not streaming.
int CopyWebCamFrame();

// The process-wide hand-over buffer of the grabbed frame.
QImage TakeFrameBuffer();   // reads and empties it
void ClearFrameBuffer();
