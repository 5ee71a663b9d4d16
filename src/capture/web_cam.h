#pragma once

// Switching capture on. The camera itself opens at the first grab, with the "Camera"
// setting of that moment, so that switching on does no camera work; what is checked now is
// the stored size: a "Width" or "Height" that does not convert is reported (trapping
// routine, line 100) before the first shot.
void StartWebCam();
