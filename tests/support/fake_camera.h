#pragma once

#include <QColor>
#include <QList>

#include <condition_variable>
#include <mutex>

#include "capture/camera.h"

// A camera that answers from a script and records every call, for tests of what uses a
// camera. Safe to call from any thread: the capture thread calls it while a test reads it.
class FakeCamera : public Camera {
 public:
  enum class Call { WarmUp, Grab, Release, Cancel };
  struct Record {
    Call call;
    Clock::time_point due{};           // grab() only
    std::chrono::milliseconds wait{};  // grab() only
  };

  // A 64x48 picture of one colour: what a grab brings when nothing else is scripted.
  static QImage Frame(const QColor& colour = Qt::darkCyan);

  // The next grabs bring back these, in order (a null frame with a reason is a failure).
  void script(const QList<Grab>& grabs);
  // What warmUp() answers: "" or the reason the camera cannot be opened.
  void setWarmUpError(const QString& reason);
  // While held, a grab waits until cancel() (it fails) or hold(false) (it goes on). A grab
  // that waits shows in waitingGrabs().
  void hold(bool held);

  QList<Record> records() const;
  int count(Call call) const;
  // Whether the camera is streaming: opened by warmUp() or grab(), not yet released.
  bool isOpen() const;
  // How often it was opened: a warmUp() or grab() that found it closed.
  int openings() const;
  int waitingGrabs() const;

  QString warmUp() override;
  Grab grab(Clock::time_point due, std::chrono::milliseconds wait) override;
  void release() override;
  void cancel() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  QList<Record> records_;
  QList<Grab> script_;
  QString warmUpError_;
  bool held_ = false;
  bool open_ = false;
  int openings_ = 0;
  int waiting_ = 0;
  bool cancelled_ = false;
};
