#pragma once

// Held while the window's QApplication is made. When Qt cannot open a display (none set, a
// DISPLAY that names no X server, a WAYLAND_DISPLAY with no compositor), its fatal message
// would abort the program with a core dump: instead `line` goes to standard error and the
// program ends with status 1. What Qt says meanwhile is held back, and passed on once the
// display is open.
class DisplayGuard {
 public:
  explicit DisplayGuard(const char* line);
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
};
