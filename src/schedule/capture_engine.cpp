#include "schedule/capture_engine.h"

#include <utility>

#include "capture/web_cam.h"
#include "core/error_report.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "schedule/capture_hours.h"
#include "schedule/intervals.h"

using settings::Key;

namespace {

const QString kTurnOn = QStringLiteral("Turn On");
const QString kTurnOff = QStringLiteral("Turn Off");
const QString kOff = QStringLiteral("Off.");

}  // namespace

CaptureActions CaptureActions::of(CaptureThread& thread) {
  return {StartWebCam, [&thread] { thread.warmUp(); },
          [&thread](Camera::Clock::time_point due) { thread.shoot(due); },
          [&thread] { thread.release(); }};
}

CaptureEngine::CaptureEngine(CaptureActions actions, QObject* parent)
    : CaptureEngine(std::move(actions), SystemTime, parent) {}

CaptureEngine::CaptureEngine(CaptureActions actions, WallClock clock, QObject* parent)
    : QObject(parent), actions_(std::move(actions)), clock_(std::move(clock)) {
  ticker_.setObjectName(QStringLiteral("Timer1"));
  ticker_.setTimerType(Qt::CoarseTimer);
  connect(&ticker_, &QTimer::timeout, this, &CaptureEngine::tick);
}

void CaptureEngine::loadInterval() {
  intervalRow_ = settings::GetIntSetting(Key::OftenIndex) - 1;
}

void CaptureEngine::restoreSwitch(const QString& backupSwitch) {
  if (backupSwitch == QLatin1String("Off")) {
    setSwitch(false);
    emit statusChanged(kOff);
    setTimerInterval(0);
  } else if (backupSwitch == QLatin1String("On")) {
    setSwitch(true);
    setTimerInterval(1000);
    actions_.start();
  }
}

int CaptureEngine::selectedIntervalSeconds() const { return IntervalSeconds(IntervalTexts().value(intervalRow_)); }

void CaptureEngine::selectInterval(int row) {
  intervalRow_ = row;
  settings::SaveSetting(Key::OftenIndex, QString::number(row + 1));
  oftenSeconds_ = selectedIntervalSeconds();
  elapsedSeconds_ = 0;
}

void CaptureEngine::tick() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor5/20/2013.Form1.Timer1 "));
  bool off = true;
  trap.run(100, [&] { off = timerInterval_ == 0; });
  if (off) {
    trap.run(102, [&] { emit statusChanged(kOff); });
    return;
  }
  trap.run(104, [&] { oftenSeconds_ = selectedIntervalSeconds(); });
  const QDateTime now = clock_();
  const CaptureHours& hours = captureHours(now);
  const bool inHours = hours.allows(now);
  trap.run(106, [&] { emit statusChanged(inHours ? countdownText() : hours.resumeText(now)); });
  trap.run(108, [&] { ++elapsedSeconds_; });
  trap.run(110, [&] { emit progressChanged(oftenSeconds_, elapsedSeconds_); });
  const int left = oftenSeconds_ - elapsedSeconds_;
  // A tick that comes while a shot is still running only counts; when the interval runs
  // out meanwhile, the running shot stands for this interval's shot.
  if (shooting_) {
    if (left <= 0) elapsedSeconds_ = 0;
    return;
  }
  // Outside the capture hours the count goes on, but a shot that falls due there is left
  // out and the camera stays closed.
  if (!inHours) {
    if (!std::exchange(outsideHours_, true)) actions_.release();
    if (left <= 0) elapsedSeconds_ = 0;
    return;
  }
  outsideHours_ = false;
  // While the guard holds shots back, the camera is opened only for the shot that asks again.
  if (left >= 3 && left <= 5 && !lowSpace_) {
    trap.run(113, [&] { actions_.warmUp(); });
    return;
  }
  if (left == 0) {
    trap.run(117, [&] { takeShot(); });
    trap.run(118, [&] { elapsedSeconds_ = 0; });
  }
}

void CaptureEngine::takeShot() {
  shooting_ = true;
  actions_.shoot(Camera::Clock::now());
}

// Capture hours are minutes of the clock: reading them again once a minute lets a change
// (in the dialog or in the settings file) apply within the minute, without reading the
// settings file at every tick.
const CaptureHours& CaptureEngine::captureHours(const QDateTime& now) {
  const qint64 minute = now.toSecsSinceEpoch() / 60;
  if (minute != hoursReadMinute_) {
    hours_ = CaptureHours::FromSettings();
    hoursReadMinute_ = minute;
  }
  return hours_;
}

QString CaptureEngine::countdownText() const {
  const QString left = FormatSeconds(oftenSeconds_ - elapsedSeconds_);
  if (lowSpace_) {
    return QStringLiteral("Paused: less than %1 MB free in the save folder. Next try in: %2")
        .arg(lowSpace_->limitMB)
        .arg(left);
  }
  return QStringLiteral("On. Next webcam shot will occur in: ") + left;
}

void CaptureEngine::shotFinished(const ShotResult& result) {
  shooting_ = false;
  if (result.lowSpace && !lowSpace_) {
    userMessages().message(
        QStringLiteral("Only %1 MB is free on the disk of the save folder, less than the %2 MB "
                       "that shots must leave free. No shot is saved until there is room again; "
                       "capture then goes on by itself.")
            .arg(result.lowSpace->freeMB)
            .arg(result.lowSpace->limitMB),
        UserMessages::Icon::Warning);
  }
  lowSpace_ = result.lowSpace;
  if (!result.path.isEmpty()) emit shotWritten(result.path, result.when);
}

void CaptureEngine::toggleCapture() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor5/20/2013.Form1.PushButton4_Click "));
  if (!on_) {
    trap.run(102, [&] {
      emit dimensionShown(QStringLiteral("Height: ") + settings::GetSetting(Key::Height),
                          QStringLiteral("Width: ") + settings::GetSetting(Key::Width));
    });
    trap.run(106, [&] { actions_.start(); });
    trap.run(108, [&] { setSwitch(true); });
    trap.run(110, [&] {
      setTimerInterval(1000);
      setTimerEnabled(true);
    });
    trap.run(112, [&] { emit statusChanged(QStringLiteral("On. Next Webcam Shot will occur in:")); });
    trap.run(114, [] { settings::SaveSetting(Key::BackupSwitch, QStringLiteral("On")); });
    return;
  }
  trap.run(118, [&] { actions_.release(); });
  trap.run(120, [&] { setSwitch(false); });
  trap.run(122, [&] { setTimerInterval(0); });
  trap.run(124, [&] { emit statusChanged(kOff); });
  trap.run(126, [] { settings::SaveSetting(Key::BackupSwitch, QStringLiteral("Off")); });
}

void CaptureEngine::takeTestShot() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor5/20/2013.Form1.PushButton2_Click "));
  if (!on_) {
    userMessages().message(
        QStringLiteral("You need to turn ON the camera, then press the 'Turn On' button to again to "
                       "start capturing"),
        UserMessages::Icon::None);
    return;
  }
  if (shooting_) return;
  trap.run(100, [&] { takeShot(); });
}

void CaptureEngine::restoreCapture() {
  setTimerEnabled(true);
  if (!on_) return;
  setTimerInterval(1000);
  actions_.start();
}

void CaptureEngine::releaseCamera() { actions_.release(); }

void CaptureEngine::setSwitch(bool on) {
  on_ = on;
  emit switchChanged(on ? kTurnOff : kTurnOn);
}

void CaptureEngine::setTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  applyTimer();
}

void CaptureEngine::setTimerInterval(int milliseconds) {
  timerInterval_ = milliseconds;
  applyTimer();
}

void CaptureEngine::applyTimer() {
  if (timerEnabled_ && timerInterval_ > 0) {
    if (!ticker_.isActive() || ticker_.interval() != timerInterval_) ticker_.start(timerInterval_);
  } else {
    ticker_.stop();
  }
}
