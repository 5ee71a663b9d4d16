#pragma once

#include <QObject>

class CaptureEngine;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The controls of the main window that show and drive capture.
struct ScheduleControls {
  QGroupBox* Frame4;           // status line
  QProgressBar* ProgressBar1;  // countdown bar
  QTreeWidget* ListView2;      // interval list
  QPushButton* PushButton4;    // "Turn On" / "Turn Off"
  QPushButton* PushButton2;    // test shot
  QLabel* lblHeight;
  QLabel* lblWidth;
};

// Binds the controls to the capture engine: the engine's state shows in them, and the main
// window's handlers of their clicks hand them to the engine.
class ScheduleBinding : public QObject {
  Q_OBJECT

 public:
  ScheduleBinding(const ScheduleControls& controls, CaptureEngine& engine, QObject* parent = nullptr);

  // Load: fills the list and selects the engine's row without a click.
  void fillIntervalList();

 private:
  void PushButton4_Click();
  void PushButton2_Click();
  void ListView2_Click();
  void onSelectionChanged();
  void onPressed();

  ScheduleControls controls_;
  CaptureEngine& engine_;
  bool pressHandled_ = false;
};
