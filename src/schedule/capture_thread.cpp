#include "schedule/capture_thread.h"

#include "core/settings.h"
#include "output/image_file.h"
#include "output/save_all.h"

CaptureThread::CaptureThread(std::unique_ptr<Camera> camera, QObject* parent)
    : QObject(parent), camera_(std::move(camera)) {
  thread_.setObjectName(QStringLiteral("capture"));
  context_.moveToThread(&thread_);
  thread_.start();
  post([] { RemoveStaleTemporaryFiles(settings::GetSetting(settings::Key::Path)); });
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
    const QString path = stopping_ ? QString() : SaveAll(*camera_, ShotOptionsFromSettings(), due);
    QMetaObject::invokeMethod(this, [this, path] { emit shotFinished(path); }, Qt::QueuedConnection);
  });
}

void CaptureThread::release() {
  // A shot that is waiting for its frame was due before this: it finishes first.
  post([this] { camera_->release(); });
}
