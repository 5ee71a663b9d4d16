#pragma once

#include <QImage>
#include <QMutex>
#include <QStringList>

#include <functional>

#include "capture/camera.h"

// A camera that gives the picture it holds (a failure with `error` when there is none) and
// records every call, in order. Set it up before it is handed to another thread; read what
// it recorded through called().
class ScriptedCamera : public Camera {
 public:
  explicit ScriptedCamera(QImage picture = {}) : picture(std::move(picture)) {}

  QString warmUp() override {
    record("warmUp");
    return {};
  }
  Grab grab(Clock::time_point, std::chrono::milliseconds) override {
    record("grab");
    if (onGrab) onGrab();
    if (picture.isNull()) return {{}, error};
    return {picture, {}};
  }
  void release() override { record("release"); }
  void cancel() override { record("cancel"); }

  QStringList called() const {
    const QMutexLocker lock(&mutex_);
    return calls;
  }

  QImage picture;
  QString error = QStringLiteral("no camera found");
  QStringList calls;
  std::function<void()> onGrab;

 private:
  void record(const char* call) {
    const QMutexLocker lock(&mutex_);
    calls << QLatin1String(call);
  }

  mutable QMutex mutex_;
};
