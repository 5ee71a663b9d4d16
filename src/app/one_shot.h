#pragma once

#include <QString>

#include <memory>

class Camera;

// One shot now with the stored settings (the camera settling first, as before a shot of
// the schedule). `output`, when set, is the folder or the file to write instead of the save
// folder. Prints the written path on standard output and returns 0; on failure prints one
// line with the reason on standard error and returns 1. Needs a QGuiApplication (the time
// stamp draws letters).
int RunShot(std::unique_ptr<Camera> camera, const QString& output);
