#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The controls of the main window that the countdown and the switch drive.
struct ScheduleControls {
  QGroupBox* Frame4;           // status line
  QProgressBar* ProgressBar1;  // countdown bar
  QTreeWidget* ListView2;      // interval list
  QPushButton* PushButton4;    // "Turn On" / "Turn Off"
  QLabel* lblHeight;
  QLabel* lblWidth;
};

// What the schedule asks of the camera: the real camera unless a test gives its own.
struct CameraActions {
  std::function<void()> start;
  std::function<void()> stop;
  std::function<int()> grab;
  std::function<void()> clearFrame;
  static CameraActions real();
};

// The interval list, the one-second countdown `Timer1`, the capture switch and the test
// shot. `shoot` takes one shot (the main window's SaveAll).
class CaptureSchedule : public QObject {
  Q_OBJECT

 public:
  CaptureSchedule(const ScheduleControls& controls, std::function<void()> shoot,
                  CameraActions camera = CameraActions::real(), QObject* parent = nullptr);

  // Load: fills the list and selects the stored row without a click.
  void fillIntervalList();
  // Load: puts the switch into the stored state ("On", "Off", anything else: unchanged).
  void restoreSwitch(const QString& backupSwitch);

  int GetOftenSeconds() const;
  void ListView2_Click();
  void Timer1_Timer();
  void PushButton4_Click();
  void PushButton2_Click();

  // After "Change Dimension": the timer runs again, and when the switch is on, the
  // countdown resumes and the camera is made ready.
  void restoreCapture();
  // Lets the camera go (the switch keeps its state).
  void releaseCamera();

  // `Timer1`: it ticks only while enabled with a nonzero period.
  void setTimerEnabled(bool enabled);
  void setTimerInterval(int milliseconds);
  bool timerEnabled() const { return timerEnabled_; }
  int timerInterval() const { return timerInterval_; }
  bool isTicking() const { return ticker_.isActive(); }

  bool captureOn() const;
  int oftenSeconds() const { return oftenSeconds_; }
  int elapsedSeconds() const { return elapsedSeconds_; }

 private:
  void applyTimer();
  void onSelectionChanged();
  void onPressed();
  void takeShot();
  void setStatus(const QString& text);

  ScheduleControls controls_;
  std::function<void()> shoot_;
  CameraActions camera_;
  QTimer ticker_;
  bool timerEnabled_ = true;
  int timerInterval_ = 0;
  int oftenSeconds_ = 0;
  int elapsedSeconds_ = 0;
  int lastRow_ = -1;
  bool pressHandled_ = false;
  bool shooting_ = false;
};
