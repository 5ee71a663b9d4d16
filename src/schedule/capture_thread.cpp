#include "schedule/capture_thread.h"

#include "core/settings.h"
#include "output/free_space.h"
#include "output/image_file.h"
#include "output/save_all.h"

CaptureThread::CaptureThread(std::unique_ptr<Camera> camera, QObject* parent)
    : CaptureThread(std::move(camera), std::make_unique<SystemFreeSpace>(), SystemTime, parent) {}

CaptureThread::CaptureThread(std::unique_ptr<Camera> camera, std::unique_ptr<FreeSpaceProbe> probe,
                             WallClock clock, QObject* parent)
    : QObject(parent), camera_(std::move(camera)), clock_(clock), keeper_(std::move(probe), clock) {
  thread_.setObjectName(QStringLiteral("capture"));
  context_.moveToThread(&thread_);
  thread_.start();
  post([this] {
    const QString folder = settings::GetSetting(settings::Key::Path);
    RemoveStaleTemporaryFiles(folder);
    keeper_.deleteExpiredShots(folder);
  });
}

CaptureThread::~CaptureThread() {
  stopping_ = true;
  camera_->cancel();
  post([this] { camera_->release(); });
  thread_.quit();
  thread_.wait();
}

template <typename Job>
void CaptureThread::post(Job job) {
  QMetaObject::invokeMethod(&context_, std::move(job), Qt::QueuedConnection);
}

void CaptureThread::warmUp() {
  post([this] {
    if (!stopping_) camera_->warmUp();
  });
}

void CaptureThread::shoot(Camera::Clock::time_point due) {
  post([this, due] {
    ShotResult result;
    if (!stopping_) {
      const ShotOptions options = ShotOptionsFromSettings();
      result.lowSpace = keeper_.beforeShot(options.folder);
      if (result.lowSpace) {
        // Streaming since the pre-shot grabs, for no shot.
        camera_->release();
      } else {
        result.path = SaveAll(*camera_, options, due, clock_);
      }
    }
    QMetaObject::invokeMethod(this, [this, result] { emit shotFinished(result); }, Qt::QueuedConnection);
  });
}

void CaptureThread::release() {
  // A shot that is waiting for its frame was due before this: it finishes first.
  post([this] { camera_->release(); });
}
