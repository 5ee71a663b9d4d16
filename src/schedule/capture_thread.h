#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

#include "capture/camera.h"

// The camera and the shots on a thread of their own, so that the window never waits for
// a frame, a file or a box. Jobs run one after another in the order they were given.
class CaptureThread : public QObject {
  Q_OBJECT

 public:
  // Takes the camera; from now on only this thread uses it. At start, the temporary files
  // that a killed run left in the stored save folder are removed.
  explicit CaptureThread(std::unique_ptr<Camera> camera, QObject* parent = nullptr);
  // Ends a grab that is waiting, lets the camera go and waits for the thread.
  ~CaptureThread() override;

  // A pre-shot grab: the camera starts streaming, or keeps streaming.
  void warmUp();
  // One shot with the stored options, of the first frame captured from `due` on;
  // shotFinished() tells when it is over.
  void shoot(Camera::Clock::time_point due);
  // Lets the camera go once the job in hand is done.
  void release();

 signals:
  // On the owner's thread: the written path, or "" when the shot wrote nothing.
  void shotFinished(const QString& path);

 private:
  template <typename Job>
  void post(Job job);

  std::unique_ptr<Camera> camera_;
  QThread thread_;
  QObject context_;  // lives on thread_; jobs are queued to it
  std::atomic<bool> stopping_{false};
};
