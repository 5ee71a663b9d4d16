#include "capture/web_cam.h"

#include <gst/gst.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <utility>

#include "core/error_report.h"
#include "core/settings.h"
#include "capture/camera_pipeline.h"
#include "capture/camera_source.h"
#include "capture/camera_testing.h"
#include "capture/to_int32.h"

namespace {

using settings::Key;
using namespace std::chrono_literals;

// A camera that has just started adjusts its exposure over its first frames.
constexpr int kSettleFrames = 5;
// A cold camera may take longer for its first frame than a streaming one for its next.
constexpr std::chrono::milliseconds kFirstFrameWait = 2000ms;
constexpr std::chrono::milliseconds kFrameWait = 1000ms;

std::unique_ptr<CameraPipeline> camera;
QImage frameBuffer;
QString sourceForTesting;

void EnsureGStreamer() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
}

std::unique_ptr<CameraPipeline> OpenCamera(QString* error) {
  GstElement* source = sourceForTesting.isEmpty()
                           ? MakeCameraSource(settings::GetSetting(Key::Camera), error)
                           : MakeSourceFromDescription(sourceForTesting, error);
  if (!source) return nullptr;
  std::unique_ptr<CameraPipeline> opened = CameraPipeline::Start(source, error);
  for (int frame = 0; opened && frame < kSettleFrames; ++frame) {
    if (!opened->SkipFrame(frame == 0 ? kFirstFrameWait : kFrameWait, error)) {
      opened.reset();
    }
  }
  return opened;
}

}  // namespace

void StartWebCam() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor11/7/2013.modCam.StartWebCam "));
  // The capture size is what the device delivers; a dimension that will not convert is
  // still reported here, before the first shot.
  trap.run(100, [] {
    ToInt32(settings::GetSetting(Key::Width));
    ToInt32(settings::GetSetting(Key::Height));
  });
  // The camera (and GStreamer with it) opens at the first grab, so a changed "Camera"
  // setting applies from then on and the start-up does no camera work.
  trap.run(104, [] { camera.reset(); });
}

void StopWebCam() {
  camera.reset();
  // What the stream used goes back to the system for the wait until the next shot.
  malloc_trim(0);
}

int CopyWebCamFrame() {
  EnsureGStreamer();
  QString error;
  if (!camera) camera = OpenCamera(&error);
  const QImage frame = camera ? camera->FreshFrame(kFrameWait, &error) : QImage();
  if (frame.isNull()) {
    // The next grab builds the pipeline afresh, so a camera that comes back is found again.
    camera.reset();
    qWarning("Tarnwick: the camera gave no picture: %s", qPrintable(error));
    return 1;
  }
  frameBuffer = frame;
  return 0;
}

QImage TakeFrameBuffer() { return std::exchange(frameBuffer, QImage()); }

void ClearFrameBuffer() { frameBuffer = QImage(); }

void SetCameraSourceForTesting(const QString& description) {
  sourceForTesting = description;
  camera.reset();
}
