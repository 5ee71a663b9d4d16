#pragma once

// tarnwick --list-cameras: one line per camera the system sees, the value the setting
// "Camera" (and --camera) takes for it, a tab and its name; then the test picture. Needs no
// display; returns the exit status, 0.
int RunListCameras();
