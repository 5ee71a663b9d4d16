/*
 * Main window. The constructor lays out a menu bar, a body at a fixed design size and a status
 * bar, and places the controls. It then creates the capture thread and the CaptureEngine that
 * drives it, the Publisher that receives each written shot, and helper objects that take over the
 * schedule, dimension and startup controls. Last it creates the tray icon and connects the
 * handlers. Form_Load must run after construction to read the stored settings; loading_ is true
 * while it runs, and tray clicks and bringToFront are ignored until it is false. trayHidden_ and
 * trayWatch_ hold the hidden-in-tray state, and closing goes through closeEvent to
 * Form_QueryUnload.
 */
#include "app/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/schedule_binding.h"
#include "capture/camera.h"
#include "capture/camera_menu.h"
#include "capture/preview_window.h"
#include "core/error_report.h"
#include "core/fonts.h"
#include "core/profile.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/twips.h"
#include "core/user_messages.h"
#include "desktop/app_icon.h"
#include "desktop/place_widget.h"
#include "desktop/select_on_focus.h"
#include "desktop/splash.h"
#include "desktop/startup_options.h"
#include "desktop/systray.h"
#include "desktop/theming.h"
#include "desktop/widget_tag.h"
#include "desktop/window_routines.h"
#include "dimensions/dimension_frame.h"
#include "dimensions/form2.h"
#include "output/folder_box.h"
#include "output/last_shot_window.h"
#include "output/options_dialog.h"
#include "publish/publish_dialog.h"
#include "publish/publish_status.h"
#include "publish/publisher.h"
#include "schedule/capture_engine.h"
#include "schedule/capture_thread.h"
#include "schedule/shot_status.h"
#include "timelapse/timelapse_dialog.h"

using settings::Key;

Form1::Form1(std::unique_ptr<Camera> camera) {
  setObjectName(QStringLiteral("Form1"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(ArialBold(9));
  // The menu bar sits above the design area; every control keeps its design place in it.
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("MenuBar"));
  auto* cameraMenu = new CameraMenu(this);
  cameraMenu->setObjectName(QStringLiteral("CameraMenu"));
  cameraMenu->setTitle(QStringLiteral("&Camera"));
  menuBar_->addMenu(cameraMenu);
  connect(cameraMenu, &CameraMenu::previewWanted, this, &Form1::showPreview);
  shotsMenu_ = menuBar_->addMenu(QStringLiteral("&Shots"));
  shotsMenu_->setObjectName(QStringLiteral("ShotsMenu"));
  // The folder is checked first, so a missing folder gives a message and is not passed to the
  // desktop.
  shotsMenu_->addAction(QStringLiteral("Open Shots &Folder"), this, [this] {
    if (!IsDirectory(Text1->text())) {
      userMessages().message(QStringLiteral("Folder does not exist"), UserMessages::Icon::None);
      return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(Text1->text()));
  });
  shotsMenu_->addAction(QStringLiteral("&Make Time-lapse Video..."), this,
                        [this] { ShowTimelapseDialog(this, Text1->text(), *publisher_); });
  shotsMenu_->addAction(QStringLiteral("Show &Last Shot"), this, &Form1::showLastShot);
  shotsMenu_->addSeparator();
  shotsMenu_->addAction(QStringLiteral("&Options..."), this, [this] { OptionsDialog(this).exec(); });
  shotsMenu_->addAction(QStringLiteral("&Publishing..."), this, [this] {
    // Only an accepted dialog makes the publisher forget its password; a cancelled one leaves it
    // as it was.
    if (PublishDialog(this).exec() == QDialog::Accepted) publisher_->forgetPassword();
  });
  // The design area is given in twips and converted to pixels; the fixed window size is the menu
  // bar height, plus the design height, plus a 330-twip status bar.
  const QSize design(TwipsToPixels(8040), TwipsToPixels(7935));
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, design.width(), menuHeight);
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("Body"));
  body_->setGeometry(0, menuHeight, design.width(), design.height());
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar"));
  statusBar_->setSizeGripEnabled(false);
  const int statusHeight = TwipsToPixels(330);
  statusBar_->setGeometry(0, menuHeight + design.height(), design.width(), statusHeight);
  setFixedSize(design.width(), menuHeight + design.height() + statusHeight);
  SetWhiteBackground(this);
  buildControls();
  // The camera is handed over to the capture thread. The engine only talks to the thread through
  // the CaptureActions built from it.
  captureThread_ = new CaptureThread(std::move(camera), this);
  engine_ = new CaptureEngine(CaptureActions::of(*captureThread_), this);
  connect(captureThread_, &CaptureThread::shotFinished, engine_, &CaptureEngine::shotFinished);
  // Each finished shot reaches both the engine and the status bar text, each through its own
  // connection.
  connect(captureThread_, &CaptureThread::shotFinished, statusBar_,
          [this](const ShotResult& result) { statusBar_->showMessage(ShotStatusText(result)); });
  Publisher::Options publishing;
  publishing.keyring = true;
  publisher_ = new Publisher(publishing, this);
  // Every shot the engine reports as written is handed to the publisher with its path and time.
  connect(engine_, &CaptureEngine::shotWritten, publisher_, &Publisher::publish);
  connect(publisher_, &Publisher::told, this, [](const QString& text, const QString& details) {
    userMessages().message(text, UserMessages::Icon::Warning, details);
  });
  statusBar_->addPermanentWidget(new PublishStatusLabel(*publisher_, SystemTime, statusBar_));
  scheduleBinding_ = new ScheduleBinding(
      {Frame4, ProgressBar1, ListView2, PushButton4, PushButton2, lblHeight, lblWidth}, *engine_, this);
  // While the window is hidden in the tray, a tray that goes away brings it back.
  trayWatch_ = new QTimer(this);
  trayWatch_->setInterval(1000);
  connect(trayWatch_, &QTimer::timeout, this, &Form1::watchTray);
  dimensionFrame_ = new DimensionFrame({Combo1, OptionDimension1, OptionDimension2, PushButton3}, *this, this);
  // loading_ is passed as a callback, so StartupOptions reads its value at the time it calls it,
  // not a copy taken here.
  startupOptions_ = new StartupOptions(Check3, Check8, [this] { return loading_; },
                                       QCoreApplication::applicationFilePath(), this);
  // The icon is in the tray for the whole run, before the window loads.
  cSysTray1 = new cSysTray(this);
  cSysTray1->setObjectName(QStringLiteral("cSysTray1"));
  cSysTray1->setTrayIcon(ApplicationIcon());
  // The default profile's icon has no tip; another profile's names it.
  cSysTray1->setTrayTip(CurrentProfile().isEmpty() ? QString() : ProgramTitle());
  cSysTray1->setInTray(true);
  // Runs last, because it connects to cSysTray1 and the controls, which must already exist.
  connectHandlers();
}

Form1::~Form1() = default;

void Form1::buildControls() {
  // Every control is placed by a twips rectangle inside its parent group box, or inside body_.
  Frame6 = place<QGroupBox>(body_, "Frame6", TwipsRect(120, 5970, 7800, 750), QStringLiteral("Startup Options"));
  Check3 = place<QCheckBox>(Frame6, "Check3", TwipsRect(240, 300, 3930, 285),
                            QStringLiteral("Load this software on Windows startup"));
  Check8 = place<QCheckBox>(Frame6, "Check8", TwipsRect(4320, 300, 2100, 285), QStringLiteral("Start in system tray"));

  Frame5 = place<QGroupBox>(body_, "Frame5", TwipsRect(120, 3550, 7800, 900), QStringLiteral("JPG Quality"));
  Slider1 = place<QSlider>(Frame5, "Slider1", TwipsRect(360, 240, 6960, 615), Qt::Horizontal);
  Slider1->setRange(0, 100);
  // 85 and the BMP choice below are only starting values; Form_Load replaces them with the stored
  // settings.
  Slider1->setValue(85);
  Slider1->setTickPosition(QSlider::TicksBelow);
  Slider1->setTickInterval(10);
  Slider1->setPageStep(10);
  Label2 = place<QLabel>(Frame5, "Label2", TwipsRect(7320, 300, 315, 225), QStringLiteral("100"));
  Label1 = place<QLabel>(Frame5, "Label1", TwipsRect(240, 300, 105, 225), QStringLiteral("0"));

  Frame4 = place<QGroupBox>(body_, "Frame4", TwipsRect(120, 120, 7800, 855),
                            QStringLiteral("On. Next webcam shot will occur in:"));
  ProgressBar1 = place<QProgressBar>(Frame4, "ProgressBar1", TwipsRect(240, 300, 7320, 405));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  Frame2 = place<QGroupBox>(body_, "Frame2", TwipsRect(120, 4540, 7800, 1365), QStringLiteral("Image Dimension"));
  // The dimension frame's tag starts as kFrame2Tag; frame2Tag reads it back.
  SetTag(Frame2, QString::fromUtf8(kFrame2Tag));
  Combo1 = place<QComboBox>(Frame2, "Combo1", TwipsRect(4320, 420, 3345, 345));
  OptionDimension2 = place<QRadioButton>(Frame2, "OptionDimension2", TwipsRect(300, 840, 3735, 285),
                                         QStringLiteral("Enter your own custom dimension:"));
  OptionDimension1 = place<QRadioButton>(Frame2, "OptionDimension1", TwipsRect(300, 420, 3735, 285),
                                         QStringLiteral("Use one of these common dimensions:"));
  PushButton3 = place<QPushButton>(Frame2, "PushButton3", TwipsRect(4320, 840, 3315, 375),
                                   QStringLiteral("Change Dimension"));
  lblWidth = place<QLabel>(Frame2, "lblWidth", TwipsRect(7110, 480, 540, 225), QStringLiteral("Width"));
  lblHeight = place<QLabel>(Frame2, "lblHeight", TwipsRect(6420, 480, 540, 225), QStringLiteral("Height"));
  lblWidth->lower();  // covered by Combo1
  lblHeight->lower();

  Frame3 = place<QGroupBox>(body_, "Frame3", TwipsRect(6840, 1920, 1080, 1560), QStringLiteral("Format"));
  OptBmp = place<QRadioButton>(Frame3, "OptBmp", TwipsRect(180, 1080, 735, 255), QStringLiteral("BMP"));
  OptJPG = place<QRadioButton>(Frame3, "OptJPG", TwipsRect(180, 480, 700, 255), QStringLiteral("JPG"));
  OptBmp->setChecked(true);

  Frame1 = place<QGroupBox>(body_, "Frame1", TwipsRect(120, 1020, 7800, 800),
                            QStringLiteral("Where would you like to save webcam shots?"));
  Text1 = place<QLineEdit>(Frame1, "Text1", TwipsRect(240, 300, 6615, 330), QStringLiteral("Text1"));
  PushButton1 = place<QPushButton>(Frame1, "PushButton1", TwipsRect(6960, 300, 585, 330), QStringLiteral("..."));

  ListView2 = place<QTreeWidget>(body_, "ListView2", TwipsRect(120, 1935, 6615, 1560));
  ListView2->setColumnCount(1);
  ListView2->setRootIsDecorated(false);
  ListView2->setSelectionMode(QAbstractItemView::SingleSelection);

  PushButton4 = place<QPushButton>(body_, "PushButton4", TwipsRect(120, 6855, 7800, 405), QStringLiteral("Turn On"));
  PushButton2 = place<QPushButton>(body_, "PushButton2", TwipsRect(120, 7380, 7800, 405),
                                   QStringLiteral("Take Webcam Shot Now (Test)"));
  for (QPushButton* button : {PushButton1, PushButton2, PushButton3, PushButton4}) {
    button->setFont(ArialBold(11.25));
  }

  // Text1 first, the interval list second.
  setTabOrder(Text1, ListView2);
  Text1->setFocus();
}

void Form1::connectHandlers() {
  // The FolderBox wraps Text1; Form_Load and the folder button set the folder through it, not
  // through Text1 directly.
  folderBox_ = new FolderBox(Text1);
  SelectAllOnFocus(Text1);
  connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
  connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
  connect(cSysTray1, &cSysTray::MouseUp, this, &Form1::cSysTray1_MouseUp);

  // Switching format emits toggled on both buttons; only the call with checked true saves, so one
  // switch saves once. For example, BMP to JPG ignores OptBmp's false and saves "JPG checked" from
  // OptJPG.
  const auto storeFormat = [this](bool checked) {
    if (checked) settings::SaveSetting(Key::OptJPG, settings::boolText(OptJPG->isChecked()));
  };
  connect(OptJPG, &QRadioButton::toggled, this, storeFormat);
  connect(OptBmp, &QRadioButton::toggled, this, storeFormat);
  // Every value is saved as it changes, including the stored value that Form_Load sets back.
  connect(Slider1, &QSlider::valueChanged, this,
          [](int value) { settings::SaveSetting(Key::Slider1, QString::number(value)); });
}

void Form1::Form_Load() {
  loading_ = true;
  ApplySkin(this);
  CenterForm(this);
  // The hand cursor is optional: without one the controls keep their default cursors.
  handCursor_ = LoadHandCursor();
  if (handCursor_) {
    InstallHandCursor(this, {PushButton1, PushButton2, PushButton3, PushButton4},
                      {body_, Frame1, Frame2, Frame3, Frame4, Frame5, Frame6, ListView2, Text1}, *handCursor_);
  }
  MaybeOpenHomePage();
  splash_ = std::make_unique<Splash>();
  splash_->SplashShow();
  setWindowTitle(ProgramTitle());
  setWindowIcon(ApplicationIcon());
  folderBox_->setFolder(settings::GetSetting(Key::Path));
  Slider1->setValue(settings::GetIntSetting(Key::Slider1));
  dimensionFrame_->Load();
  // The interval is loaded into the engine before the list is filled, so the list can show the
  // stored choice.
  engine_->loadInterval();
  scheduleBinding_->fillIntervalList();
  OptJPG->setChecked(settings::GetBoolSetting(Key::OptJPG));
  // Setting JPG to false on a button that is already unchecked emits nothing, so BMP is checked
  // explicitly to keep one of the pair on.
  if (!OptJPG->isChecked()) OptBmp->setChecked(true);
  engine_->restoreSwitch(settings::GetSetting(Key::BackupSwitch));
  // When the stored options ask to start in the tray, the window is minimised here, and showEvent
  // then sends it to the tray.
  if (startupOptions_->LoadStoredValues()) setWindowState(windowState() | Qt::WindowMinimized);
  loading_ = false;
}

QString Form1::frame2Tag() const { return Tag(Frame2); }

void Form1::setDimension(const Dimension& dimension, const QString& caption) {
  // The two labels serve as holders for the chosen height and width, kept in their tags.
  SetTag(lblHeight, dimension.height);
  SetTag(lblWidth, dimension.width);
  Frame2->setTitle(caption);
}

void Form1::restoreCapture() { engine_->restoreCapture(); }

void Form1::PushButton3_Click() {
  // Capture is stopped, the interval set to zero and the camera released before the modal
  // dimension dialog opens.
  ErrorTrap trap(QStringLiteral("in Brindlemoor5/20/2013.Form1.PushButton3_Click "));
  trap.run(100, [&] { engine_->setTimerEnabled(false); });
  trap.run(102, [&] { engine_->setTimerInterval(0); });
  trap.run(104, [&] { engine_->releaseCamera(); });
  trap.run(106, [&] {
    Form2 dialog(*this, ApplicationIcon());
    dialog.exec();
  });
}

void Form1::showLastShot() {
  // The window is made and connected on first use only; later calls just show it and raise it. It
  // keeps the folder text it was given when it was made.
  if (!lastShot_) {
    lastShot_ = new LastShotWindow(Text1->text(), this);
    connect(engine_, &CaptureEngine::shotWritten, lastShot_, &LastShotWindow::showShot);
  }
  lastShot_->show();
  lastShot_->raise();
  lastShot_->activateWindow();
}

void Form1::showPreview() {
  // Made on first use; its closed signal stops the thread's preview.
  if (!preview_) {
    preview_ = new PreviewWindow(this);
    connect(captureThread_, &CaptureThread::previewed, preview_, &PreviewWindow::showGrab);
    connect(preview_, &PreviewWindow::closed, captureThread_, &CaptureThread::stopPreview);
    captureThread_->startPreview();
  }
  preview_->show();
  preview_->raise();
  preview_->activateWindow();
}

void Form1::PushButton1_Click() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor5/20/2013.Form1.PushButton1_Click "));
  QString path;
  trap.run(100, [&] {
    path = userMessages().chooseFolder(this, QStringLiteral("Please select folder:"), Text1->text());
  });
  bool cancelled = true;
  // An empty path means the chooser was cancelled, and the folder stays as it was.
  trap.run(102, [&] { cancelled = path.isEmpty(); });
  if (cancelled) return;
  trap.run(104, [&] { folderBox_->setFolder(path); });
  bool endsWithSeparator = false;
  trap.run(106, [&] { endsWithSeparator = Text1->text().endsWith(QLatin1Char('/')); });
  if (endsWithSeparator) return;
  // The folder is set a second time with a trailing '/' unless Text1 already ends with one.
  trap.run(108, [&] { folderBox_->setFolder(Text1->text() + QLatin1Char('/')); });
}

void Form1::closeEvent(QCloseEvent* event) {
  // Ending would throw a film away unasked; capture itself loses nothing.
  if (FilmBeingMade(this) &&
      !userMessages().askYesNo(this, QStringLiteral("A time-lapse film is being made. Stop it and quit?"))) {
    event->ignore();
    return;
  }
  // Any film still being made is stopped before the capture shuts down.
  StopFilms(this);
  Form_QueryUnload();
  event->accept();
}

void Form1::Form_QueryUnload() {
  // The camera is released and the timer stopped before the capture thread is told to finish.
  closed_ = true;
  engine_->releaseCamera();
  engine_->setTimerEnabled(false);
  captureThread_->finish();
  cSysTray1->setInTray(false);
  // Events that are already posted get delivered before quit is requested.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QCoreApplication::quit();
}

void Form1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // After the window system has finished minimising, or it may map the window again.
  if (event->type() == QEvent::WindowStateChange && isVisible()) {
    QTimer::singleShot(0, this, &Form1::Form_Resize);
  }
}

void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window shown minimised (start in the tray) goes straight to the tray.
  if (isMinimized()) QTimer::singleShot(0, this, &Form1::Form_Resize);
}

void Form1::bringToFront() {
  if (loading_) return;
  // Leaves the minimised state and then follows the same path as a click on the tray icon.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  cSysTray1_MouseUp();
}

void Form1::cSysTray1_MouseUp() {
  // The window comes up once it is loaded.
  if (loading_) return;
  // Showing the window again clears trayHidden_ and stops the watch, which only runs while the
  // window is hidden.
  setVisible(true);
  activateWindow();
  raise();
  trayHidden_ = false;
  trayWatch_->stop();
}

void Form1::watchTray() {
  // Runs each second while the window is hidden in the tray, and does nothing as long as a tray is
  // there.
  if (!trayHidden_ || QSystemTrayIcon::isSystemTrayAvailable()) return;
  trayHidden_ = false;
  trayWatch_->stop();
  // With the tray gone, the window comes back in its normal state, because a minimised window
  // would still be out of reach.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  setVisible(true);
  raise();
}

void Form1::Form_Resize() {
  // Without a tray the window would be unreachable once hidden: minimise stays a minimise.
  if (!isMinimized() || trayHidden_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  // Back to normal first: un-minimising maps the window, so it must come before hiding.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  hide();
  // trayHidden_ keeps a later state change from hiding the window twice, and starts the
  // once-a-second check that the tray is still there.
  trayHidden_ = true;
  trayWatch_->start();
}
