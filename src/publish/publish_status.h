#pragma once

#include <QDateTime>
#include <QLabel>
#include <QString>
#include <QTimer>

#include "core/wall_clock.h"
#include "publish/publisher.h"

// What the status bar says about publishing at `now`: "Published 16:22:33", "Publishing:
// 3 waiting", or "Publishing: 12 waiting, server not reachable since 16:20 (next try in
// 0:40)"; with the shots deleted before their turn, when there were any. "" before anything
// was published or tried.
QString PublishStatusText(const PublishState& state, const QDateTime& now);

// The status bar's part that says it, kept up to date while a next try counts down.
class PublishStatusLabel : public QLabel {
  Q_OBJECT

 public:
  PublishStatusLabel(Publisher& publisher, WallClock clock = SystemTime, QWidget* parent = nullptr);

 private:
  void show(const PublishState& state);
  void refresh();

  WallClock clock_;
  PublishState state_;
  QTimer countdown_;
};
