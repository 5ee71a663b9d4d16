#pragma once

#include <QString>

// Initialises GStreamer once per process: "" when it can be used, else why not. A GStreamer
// that cannot start makes the camera fail with that reason instead of ending the program.
QString StartGStreamer();
