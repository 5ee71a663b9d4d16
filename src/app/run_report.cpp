/*
 * Builds the first line of the headless log from the settings as this run reads them. A Heartbeat
 * counts the results of shots; a one-minute timer checks the given clock. Once a day has passed,
 * it says a summary line and starts counting afresh. Both lines end with the profile only when one
 * is set.
 */
#include "app/run_report.h"

#include "capture/camera_input.h"
#include "core/profile.h"
#include "core/settings.h"
#include "schedule/capture_thread.h"
#include "schedule/intervals.h"

using settings::Key;

namespace {

constexpr int kCheckMs = 60 * 1000;

QString profileSuffix() {
  const QString profile = CurrentProfile();
  return profile.isEmpty() ? QString() : QStringLiteral("; profile ") + profile;
}

}  // namespace

QString StartLine() {
  // OftenIndex is one-based, as readInterval stores it, so it is moved back one to reach its row
  // in IntervalTexts.
  const int seconds = IntervalSeconds(IntervalTexts().value(settings::GetIntSetting(Key::OftenIndex) - 1));
  const QString format = settings::GetBoolSetting(Key::OptJPG)
                             ? QStringLiteral("JPEG %1").arg(settings::GetIntSetting(Key::Slider1))
                             : QStringLiteral("BMP");
  return QStringLiteral("capturing every %1 s from %2 into %3, %4, fitted into %5x%6%7")
      .arg(QString::number(seconds), CameraDescription(settings::GetSetting(Key::Camera)),
           settings::GetSetting(Key::Path), format, settings::GetSetting(Key::Width),
           settings::GetSetting(Key::Height), profileSuffix());
}

Heartbeat::Heartbeat(WallClock clock, std::function<void(const QString&)> say, QObject* parent)
    : QObject(parent),
      clock_(std::move(clock)),
      say_(std::move(say)),
      since_(clock_()),
      due_(since_.addDays(1)),
      lastCheck_(since_) {
  timer_.setInterval(kCheckMs);
  connect(&timer_, &QTimer::timeout, this, &Heartbeat::check);
  timer_.start();
}

// A result with an empty path counts as failed.
void Heartbeat::shotFinished(const ShotResult& result) { ++(result.path.isEmpty() ? failed_ : taken_); }

void Heartbeat::check() {
  const QDateTime now = clock_();
  // A clock set back moves the line as far back: it still comes a day after the last one.
  if (now < lastCheck_) due_ = due_.addSecs(lastCheck_.secsTo(now));
  lastCheck_ = now;
  if (now < due_) return;
  say_(QStringLiteral("shots since %1: %2 taken, %3 failed%4")
           .arg(since_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::number(taken_),
                QString::number(failed_), profileSuffix()));
  // The next line is due a day after this one, not a day after the previous due time.
  since_ = now;
  due_ = now.addDays(1);
  taken_ = 0;
  failed_ = 0;
}
