#include "schedule/capture_engine.h"

#include "capture/web_cam.h"
#include "core/error_report.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "schedule/capture_thread.h"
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
    : QObject(parent), actions_(std::move(actions)) {
  ticker_.setObjectName(QStringLiteral("Timer1"));
  ticker_.setTimerType(Qt::CoarseTimer);
  connect(&ticker_, &QTimer::timeout, this, &CaptureEngine::Timer1_Timer);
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

int CaptureEngine::GetOftenSeconds() const { return IntervalSeconds(IntervalTexts().value(intervalRow_)); }

void CaptureEngine::ListView2_Click(int row) {
  intervalRow_ = row;
  settings::SaveSetting(Key::OftenIndex, QString::number(row + 1));
  oftenSeconds_ = GetOftenSeconds();
  elapsedSeconds_ = 0;
}

void CaptureEngine::Timer1_Timer() {
  ErrorTrap trap(QStringLiteral("in Brindlemoor5/20/2013.Form1.Timer1 "));
  bool off = true;
  trap.run(100, [&] { off = timerInterval_ == 0; });
  if (off) {
    trap.run(102, [&] { emit statusChanged(kOff); });
    return;
  }
  trap.run(104, [&] { oftenSeconds_ = GetOftenSeconds(); });
  trap.run(106, [&] {
    emit statusChanged(QStringLiteral("On. Next webcam shot will occur in: ") +
                       FormatSeconds(oftenSeconds_ - elapsedSeconds_));
  });
  trap.run(108, [&] { ++elapsedSeconds_; });
  trap.run(110, [&] { emit progressChanged(oftenSeconds_, elapsedSeconds_); });
  const int left = oftenSeconds_ - elapsedSeconds_;
  // A tick that comes while a shot is still running only counts; when the interval runs
  // out meanwhile, the running shot stands for this interval's shot.
  if (shooting_) {
    if (left <= 0) elapsedSeconds_ = 0;
    return;
  }
  if (left >= 3 && left <= 5) {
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

void CaptureEngine::shotFinished(const QString& path) {
  shooting_ = false;
  if (!path.isEmpty()) emit shotWritten(path);
}

void CaptureEngine::PushButton4_Click() {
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

void CaptureEngine::PushButton2_Click() {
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
