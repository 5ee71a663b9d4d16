/*
 * Prints one line per camera that ListCameras returns, as its setting value, a tab and its name,
 * then the test picture, and returns 0.
 */
#include "app/camera_list.h"

#include <cstdio>

#include "capture/camera_devices.h"

namespace {

void PrintCamera(const QString& value, const QString& name) {
  std::printf("%s\t%s\n", value.toLocal8Bit().constData(), name.toLocal8Bit().constData());
}

}  // namespace

int RunListCameras() {
  for (const CameraEntry& camera : ListCameras()) PrintCamera(camera.value, camera.name);
  PrintCamera(QStringLiteral("test"), QStringLiteral("Test picture"));
  return 0;
}
