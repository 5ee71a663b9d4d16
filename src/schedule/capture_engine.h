#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

#include "capture/camera.h"
#include "core/wall_clock.h"
#include "schedule/capture_hours.h"
#include "schedule/capture_thread.h"

// What the engine asks of the camera and the shots. Each returns at once; the work
// happens elsewhere (on the capture thread), and the end of a shot comes back through
// CaptureEngine::shotFinished().
struct CaptureActions {
  std::function<void()> start;  // switching on: reports a stored size that does not convert
  std::function<void()> warmUp;
  std::function<void(Camera::Clock::time_point due)> shoot;
  std::function<void()> release;

  // The actions of a capture thread (whose shotFinished() the owner connects to the engine).
  static CaptureActions of(CaptureThread& thread);
};

// Capture without widgets: the switch, the interval, the one-second countdown `Timer1`,
// the pre-shot grabs, the shot and the test shot, within the stored capture hours (read
// from `clock`) and while the free-space guard lets shots through. Its state comes from and
// goes to the settings store; whoever shows it (the main window, or nothing at all) listens
// to its signals.
class CaptureEngine : public QObject {
  Q_OBJECT

 public:
  explicit CaptureEngine(CaptureActions actions, QObject* parent = nullptr);
  CaptureEngine(CaptureActions actions, WallClock clock, QObject* parent = nullptr);

  // Load: the stored interval, without a click.
  void loadInterval();
  // Load: puts the switch into the stored state ("On", "Off", anything else: unchanged).
  void restoreSwitch(const QString& backupSwitch);

  // The selected row of the interval list (0-based) and its seconds.
  int intervalRow() const { return intervalRow_; }
  int selectedIntervalSeconds() const;
  // A pick in the interval list: stored, and the count starts afresh.
  void selectInterval(int row);

  // One second of `Timer1`: the countdown, the pre-shot grabs and the shot when it is due.
  void tick();
  // The switch: "Turn On" switches on, "Turn Off" off.
  void toggleCapture();
  // The test shot: at once while capture is on.
  void takeTestShot();

  // After "Change Dimension": the timer runs again and, when the switch is on, the
  // countdown resumes and the camera is made ready.
  void restoreCapture();
  // Lets the camera go (the switch keeps its state).
  void releaseCamera();
  // A shot started through the actions is over. The first shot that the free-space guard
  // holds back is told to the user; the next one it lets through ends the hold.
  void shotFinished(const ShotResult& result);

  // `Timer1`: it ticks only while enabled with a nonzero period.
  void setTimerEnabled(bool enabled);
  void setTimerInterval(int milliseconds);
  bool timerEnabled() const { return timerEnabled_; }
  int timerInterval() const { return timerInterval_; }
  bool isTicking() const { return ticker_.isActive(); }

  bool captureOn() const { return on_; }
  bool shooting() const { return shooting_; }
  bool spaceLow() const { return lowSpace_.has_value(); }
  int oftenSeconds() const { return oftenSeconds_; }
  int elapsedSeconds() const { return elapsedSeconds_; }

 signals:
  void statusChanged(const QString& text);        // the status line
  void progressChanged(int maximum, int value);   // the countdown bar
  void switchChanged(const QString& caption);     // "Turn On" (off) or "Turn Off" (on)
  void dimensionShown(const QString& heightCaption, const QString& widthCaption);
  void shotWritten(const QString& path, const QDateTime& when);

 private:
  void applyTimer();
  void takeShot();
  void setSwitch(bool on);
  QString countdownText() const;

  CaptureActions actions_;
  WallClock clock_;
  QTimer ticker_;
  bool on_ = false;
  bool timerEnabled_ = true;
  int timerInterval_ = 0;
  int intervalRow_ = 0;
  int oftenSeconds_ = 0;
  int elapsedSeconds_ = 0;
  bool shooting_ = false;
  // The capture hours as last read, and the minute of the clock they were read in.
  const CaptureHours& captureHours(const QDateTime& now);
  CaptureHours hours_;
  qint64 hoursReadMinute_ = -1;
  bool outsideHours_ = false;
  std::optional<LowSpace> lowSpace_;  // while the guard holds shots back
};
