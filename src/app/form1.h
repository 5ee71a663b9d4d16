#pragma once

#include <QWidget>

#include <QCursor>
#include <QPointer>

#include <memory>
#include <optional>

#include "dimensions/dimension_host.h"

class Camera;
class CaptureEngine;
class CaptureThread;
class DimensionFrame;
class FolderBox;
class LastShotWindow;
class PreviewWindow;
class Publisher;
class ScheduleBinding;
class Splash;
class StartupOptions;
class cSysTray;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTimer;
class QTreeWidget;

// The main window. It owns the controls and hands each event to the part of the
// program that owns the behaviour.
class Form1 : public QWidget, public DimensionHost {
  Q_OBJECT

 public:
  // The window owns the camera and hands it to capture.
  explicit Form1(std::unique_ptr<Camera> camera);
  ~Form1() override;

  // Brings every control into its stored state. Call once, before showing the window.
  void Form_Load();

  CaptureEngine& engine() { return *engine_; }

  bool loading() const { return loading_; }
  // True once the window has been closed; the program then ends.
  bool closed() const { return closed_; }
  bool trayHidden() const { return trayHidden_; }

  // Shows the window in its normal state, raised and active, from the tray too.
  void bringToFront();

  // DimensionHost
  QString frame2Tag() const override;
  void setDimension(const Dimension& dimension, const QString& caption) override;
  void restoreCapture() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildControls();
  void connectHandlers();
  void PushButton1_Click();
  void PushButton3_Click();
  void showLastShot();
  void showPreview();
  void cSysTray1_MouseUp();
  void Form_QueryUnload();
  void Form_Resize();
  void watchTray();

  bool loading_ = false;
  bool closed_ = false;
  bool trayHidden_ = false;

  QMenuBar* menuBar_;
  QMenu* shotsMenu_;
  QWidget* body_;  // the design area below the menu bar
  QGroupBox* Frame1;
  QLineEdit* Text1;
  FolderBox* folderBox_;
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
  CaptureThread* captureThread_;
  CaptureEngine* engine_;
  ScheduleBinding* scheduleBinding_;
  QTimer* trayWatch_;
  DimensionFrame* dimensionFrame_;
  StartupOptions* startupOptions_;
  cSysTray* cSysTray1;
  std::unique_ptr<Splash> splash_;
  std::optional<QCursor> handCursor_;
  QPointer<LastShotWindow> lastShot_;
  QStatusBar* statusBar_;  // below the design area: the last shot, or why it failed
  QPointer<PreviewWindow> preview_;
  Publisher* publisher_;
};
