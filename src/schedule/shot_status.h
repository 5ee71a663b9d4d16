#pragma once

#include <QString>

struct ShotResult;

// What the main window's status bar says after a shot: "Last shot: 16:22:33, SS 12 12 2026
// 4 22 33 PM.JPG" when it wrote its file, else the time, the failure and its details
// ("16:22:38: Folder does not exist: /media/usb/shots/"); "" for a shot that never ran.
QString ShotStatusText(const ShotResult& result);
