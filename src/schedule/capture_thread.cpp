#include "schedule/capture_thread.h"

#include <QCoreApplication>

#include <algorithm>

#include "core/settings.h"
#include "output/free_space.h"
#include "output/image_file.h"
#include "output/save_all.h"

namespace {

// About twelve pictures a second; a silent camera holds the next job a second at most.
constexpr std::chrono::milliseconds kPreviewPeriod{80};
constexpr std::chrono::milliseconds kPreviewWait{1000};

}  // namespace

CaptureThread::CaptureThread(std::unique_ptr<Camera> camera, QObject* parent)
    : CaptureThread(std::move(camera), std::make_unique<SystemFreeSpace>(), SystemTime, parent) {}

CaptureThread::CaptureThread(std::unique_ptr<Camera> camera, std::unique_ptr<FreeSpaceProbe> probe,
                             WallClock clock, QObject* parent)
    : QObject(parent),
      camera_(std::move(camera)),
      shared_(*camera_),
      clock_(clock),
      keeper_(std::move(probe), clock),
      worker_(this, QStringLiteral("capture")) {
  worker_.post([this] {
    const QString folder = settings::GetSetting(settings::Key::Path);
    RemoveStaleTemporaryFiles(folder);
    keeper_.deleteExpiredShots(folder);
  });
}

CaptureThread::~CaptureThread() { end(); }

void CaptureThread::finish() {
  end();
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CaptureThread::end() {
  worker_.cancel();
  camera_->cancel();
  worker_.stop();
  // The jobs that never ran leave the camera to us.
  camera_->release();
}

void CaptureThread::warmUp() {
  worker_.post([this] { shared_.warmUp(); });
}

void CaptureThread::shoot(Camera::Clock::time_point due) {
  worker_.post([this, due] {
    ShotResult result;
    const ShotOptions options = ShotOptionsFromSettings();
    result.lowSpace = keeper_.beforeShot(options.folder);
    if (result.lowSpace) {
      // Streaming since the pre-shot grabs, for no shot.
      shared_.release();
    } else {
      static_cast<ShotOutcome&>(result) = SaveAll(shared_, options, due, clock_);
    }
    if (!result.when.isValid()) result.when = clock_();
    worker_.handBack([this, result] { emit shotFinished(result); });
  });
}

void CaptureThread::release() {
  // A shot that is waiting for its frame was due before this: it finishes first.
  worker_.post([this] { shared_.release(); });
}

void CaptureThread::startPreview() {
  worker_.post([this] {
    shared_.hold();
    previewStep(++previewRun_);
  });
}

void CaptureThread::stopPreview() {
  worker_.post([this] {
    ++previewRun_;
    shared_.letGo();
  });
}

void CaptureThread::previewStep(int run) {
  if (run != previewRun_) return;
  const Camera::Clock::time_point started = Camera::Clock::now();
  // A window that is slow to paint gets the newest picture, not a queue of old ones.
  if (!previewOnItsWay_) {
    const Grab grab = shared_.grab(started, kPreviewWait);
    previewOnItsWay_ = true;
    worker_.handBack([this, grab] {
      previewOnItsWay_ = false;
      emit previewed(grab);
    });
  }
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Camera::Clock::now() - started);
  worker_.postAfter(std::max(kPreviewPeriod - spent, std::chrono::milliseconds(0)), [this, run] { previewStep(run); });
}
