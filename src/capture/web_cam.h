#pragma once

#include <QImage>

// The program's one connection to the camera, chosen by the setting "Camera":
// "" = the first video source found, a device path such as "/dev/video2" = that device,
// "test" = a built-in moving test picture.

// Makes the camera named by the settings ready; trapping routine (reports a "Width" or
// "Height" that does not convert, at line 100). Does not open the device: the first grab
// does, with the "Camera" setting of that moment.
void StartWebCam();

// Releases the device at once; the next grab opens it again.
void StopWebCam();

// Puts one fresh frame (captured after the call began) into the frame buffer; returns 0, or
// 1 when no frame came within about a second or GStreamer reported a failure (the buffer is
// then unchanged). A camera that is not streaming is opened and left to settle first.
int CopyWebCamFrame();

// The process-wide hand-over buffer of the grabbed frame.
QImage TakeFrameBuffer();   // reads and empties it
void ClearFrameBuffer();
