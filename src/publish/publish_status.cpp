/*
 * Words the publishing state for the status bar and shows it in a label. The label keeps each
 * state the publisher sends and, while a failure waits, re-renders it from the clock once a
 * second, so the countdown to the next try moves with no new state.
 */
#include "publish/publish_status.h"

#include <algorithm>

namespace {

QString Shots(int count) {
  return count == 1 ? QStringLiteral("1 shot") : QStringLiteral("%1 shots").arg(count);
}

}  // namespace

QString PublishStatusText(const PublishState& state, const QDateTime& now) {
  QString text;
  if (!state.failure.isEmpty()) {
    // A next try already past shows 0:00, not a negative count; 75 seconds left gives "1:15".
    const qint64 left = std::max<qint64>(0, now.secsTo(state.nextTry));
    text = QStringLiteral("Publishing: %1 waiting, %2 since %3 (next try in %4:%5)")
               .arg(state.waiting)
               .arg(state.failure, state.failingSince.toString(QStringLiteral("HH:mm")))
               .arg(left / 60)
               .arg(left % 60, 2, 10, QLatin1Char('0'));
  } else if (state.waiting > 0) {
    text = QStringLiteral("Publishing: %1 waiting").arg(state.waiting);
  } else if (state.lastPublished.isValid()) {
    text = QStringLiteral("Published ") + state.lastPublished.toString(QStringLiteral("HH:mm:ss"));
  }
  if (state.dropped > 0) {
    text += QStringLiteral(" (%1 deleted before publishing)").arg(Shots(state.dropped));
  }
  // trimmed() drops the leading space of the deleted count when nothing came before it.
  return text.trimmed();
}

PublishStatusLabel::PublishStatusLabel(Publisher& publisher, WallClock clock, QWidget* parent)
    : QLabel(parent), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("PublishStatus"));
  countdown_.setInterval(1000);
  connect(&countdown_, &QTimer::timeout, this, &PublishStatusLabel::refresh);
  connect(&publisher, &Publisher::stateChanged, this, &PublishStatusLabel::show);
}

void PublishStatusLabel::show(const PublishState& state) {
  state_ = state;
  if (state.failure.isEmpty()) {
    countdown_.stop();
  } else if (!countdown_.isActive()) {
    countdown_.start();
  }
  refresh();
}

void PublishStatusLabel::refresh() { setText(PublishStatusText(state_, clock_())); }
