#pragma once

#include <memory>

class Camera;

// Capture on the stored settings with no window and no display: shots are written as the
// window writes them, and every box the window would show is one line on standard error,
// after a line that says what it does and with a line a day that counts the shots.
// SIGTERM and SIGINT end it. Needs a QGuiApplication (the time stamp draws letters); returns
// the exit status.
int RunHeadless(std::unique_ptr<Camera> camera);
