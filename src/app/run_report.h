#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "core/wall_clock.h"

struct ShotResult;

// What --headless does, in one line for its log, from the settings as this run reads them:
// "capturing every 10 s from the test picture into /home/u/shots/, JPEG 85, fitted into
// 240x320; profile garden".
QString StartLine();

// Once a day, a line with the shots taken and failed since the last such line (or since the
// start), so that whoever watches the log knows that capture is alive:
// "shots since 2026-12-12 06:00:00: 17280 taken, 2 failed; profile garden".
class Heartbeat : public QObject {
  Q_OBJECT

 public:
  // `say` writes a line; `clock` tells when a day has passed (checked once a minute).
  Heartbeat(WallClock clock, std::function<void(const QString&)> say, QObject* parent = nullptr);

  // A shot is over: taken when it wrote a file, else failed.
  void shotFinished(const ShotResult& result);
  // Says the line when a day has passed since the last one.
  void check();

 private:
  WallClock clock_;
  std::function<void(const QString&)> say_;
  QTimer timer_;
  QDateTime since_;
  QDateTime due_;
  QDateTime lastCheck_;
  int taken_ = 0;
  int failed_ = 0;
};
