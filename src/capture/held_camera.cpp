/*
 * release() reaches the camera only while it is not held; letGo() clears the hold and releases at
 * once.
 */
#include "capture/held_camera.h"

void HeldCamera::letGo() {
  held_ = false;
  camera_.release();
}

void HeldCamera::release() {
  if (!held_) camera_.release();
}
