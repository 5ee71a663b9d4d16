#pragma once

#include <QWidget>

class CaptureSchedule;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTreeWidget;

// The main window. It owns the controls and hands each event to the part of the
// program that owns the behaviour.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  Form1();
  ~Form1() override;

  // Brings every control into its stored state. Call once, before showing the window.
  void Form_Load();

  // One shot from the controls' current values.
  void SaveAll();

  CaptureSchedule& schedule() { return *schedule_; }

  bool loading() const { return loading_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void connectHandlers();
  void PushButton1_Click();
  void Form_QueryUnload();
  void Form_Resize();

  bool loading_ = false;
  bool trayHidden_ = false;

  QGroupBox* Frame1;
  QLineEdit* Text1;
  QPushButton* PushButton1;
  QGroupBox* Frame2;
  QRadioButton* OptionDimension1;
  QRadioButton* OptionDimension2;
  QComboBox* Combo1;
  QPushButton* PushButton3;
  QLabel* lblHeight;
  QLabel* lblWidth;
  QGroupBox* Frame3;
  QRadioButton* OptJPG;
  QRadioButton* OptBmp;
  QGroupBox* Frame4;
  QProgressBar* ProgressBar1;
  QGroupBox* Frame5;
  QSlider* Slider1;
  QLabel* Label1;
  QLabel* Label2;
  QGroupBox* Frame6;
  QCheckBox* Check3;
  QCheckBox* Check8;
  QTreeWidget* ListView2;
  QPushButton* PushButton4;
  QPushButton* PushButton2;
  CaptureSchedule* schedule_;
};
