#pragma once

#include <QString>

// For tests and benchmarks only: the camera opens this GStreamer source description
// (e.g. "videotestsrc is-live=true num-buffers=8") instead of the one the setting "Camera"
// names; "" goes back to the setting. Takes effect at the next opening.
void SetCameraSourceForTesting(const QString& description);
