#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include "app/run_report.h"
#include "core/settings.h"
#include "schedule/capture_thread.h"
#include "support/manual_clock.h"
#include "support/test_env.h"

using settings::Key;

// What --headless says at start and once a day, for whoever watches its log.
class RunReportTest : public QObject {
  Q_OBJECT

 private slots:
  void theStartLineSaysWhatTheRunDoes_data();
  void theStartLineSaysWhatTheRunDoes();
  void theStartLineReadsTheRunsOwnValues();
  void aLineADayCountsTheShotsSinceTheLastOne();
  void aClockSetBackDoesNotDelayTheLine();
};

void RunReportTest::theStartLineSaysWhatTheRunDoes_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QStringList>("stored");  // key=value
  QTest::addColumn<QString>("line");
  QTest::newRow("the defaults on a profile")
      << "garden" << QStringList{"Camera=test", "Path=/home/u/shots/"}
      << "capturing every 10 s from the test picture into /home/u/shots/, JPEG 85, fitted into 240x320; "
         "profile garden";
  QTest::newRow("BMP once a day from the first camera")
      << "" << QStringList{"Path=/srv/cam/", "OftenIndex=14", "OptJPG=False", "Height=480", "Width=640"}
      << "capturing every 86400 s from the first camera found into /srv/cam/, BMP, fitted into 640x480";
  QTest::newRow("a camera by its name")
      << "" << QStringList{"Path=/p/", "Camera=Acme Desk Cam", "Slider1=40"}
      << "capturing every 10 s from the camera \"Acme Desk Cam\" into /p/, JPEG 40, fitted into 240x320";
  QTest::newRow("a device path")
      << "porch" << QStringList{"Path=/p/", "Camera=/dev/v4l/by-id/usb-Acme-video-index0", "OftenIndex=1"}
      << "capturing every 5 s from /dev/v4l/by-id/usb-Acme-video-index0 into /p/, JPEG 85, fitted into 240x320; "
         "profile porch";
  QTest::newRow("a network camera's password stays out")
      << "" << QStringList{"Path=/p/", "Camera=rtsp://admin:s3cret@cam.local:554/live"}
      << "capturing every 10 s from rtsp://cam.local:554/live into /p/, JPEG 85, fitted into 240x320";
}

void RunReportTest::theStartLineSaysWhatTheRunDoes() {
  QFETCH(QString, profile);
  QFETCH(QStringList, stored);
  QFETCH(QString, line);
  TestEnvironment env;
  ProfileInUse inUse(profile);
  QSettings file(env.settingsFile(profile), QSettings::IniFormat);
  for (const QString& pair : stored) file.setValue("Tarnwick/" + pair.section('=', 0, 0), pair.section('=', 1));
  file.sync();
  QCOMPARE(StartLine(), line);
}

void RunReportTest::theStartLineReadsTheRunsOwnValues() {
  TestEnvironment env;
  settings::SaveSetting(Key::Path, "/stored/");
  settings::SetRunValues({{Key::Path, "/run/"}, {Key::OftenIndex, "3"}, {Key::Width, "640"},
                          {Key::Height, "480"}, {Key::Camera, "test"}, {Key::Slider1, "60"}});
  const auto noRunValues = qScopeGuard([] { settings::SetRunValues({}); });
  QCOMPARE(StartLine(), QString("capturing every 30 s from the test picture into /run/, JPEG 60, fitted into 640x480"));
}

void RunReportTest::aLineADayCountsTheShotsSinceTheLastOne() {
  TestEnvironment env;
  ProfileInUse garden("garden");
  ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(6, 0)));
  QStringList lines;
  Heartbeat heartbeat(clock.clock(), [&](const QString& line) { lines << line; });
  for (const char* path : {"/p/SS 1.JPG", "", "/p/SS 2.JPG", "/p/SS 3.JPG"}) heartbeat.shotFinished({{path, {}, {}, {}}, {}});
  // Held back by the free-space guard: no file, so not taken.
  heartbeat.shotFinished({{}, LowSpace{400, 500}});
  clock.advanceSeconds(24 * 3600 - 60);
  heartbeat.check();
  QCOMPARE(lines, QStringList());
  clock.advanceSeconds(60);
  heartbeat.check();
  heartbeat.check();
  QCOMPARE(lines, QStringList{"shots since 2026-12-12 06:00:00: 3 taken, 2 failed; profile garden"});
  // The next day counts afresh, and says so when nothing was taken.
  clock.advanceSeconds(24 * 3600 + 30);
  heartbeat.check();
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines.last(), QString("shots since 2026-12-13 06:00:00: 0 taken, 0 failed; profile garden"));
}

void RunReportTest::aClockSetBackDoesNotDelayTheLine() {
  TestEnvironment env;
  ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(6, 0)));
  QStringList lines;
  Heartbeat heartbeat(clock.clock(), [&](const QString& line) { lines << line; });
  heartbeat.shotFinished({{"/p/SS 1.JPG", {}, {}, {}}, {}});
  clock.advanceSeconds(20 * 3600);
  heartbeat.check();
  // Five hours back: the day still ends 24 hours after the start, by the clock as it now is.
  clock.advanceSeconds(-5 * 3600);
  heartbeat.check();
  clock.advanceSeconds(4 * 3600 - 60);
  heartbeat.check();
  QCOMPARE(lines, QStringList());
  clock.advanceSeconds(60);
  heartbeat.check();
  QCOMPARE(lines, QStringList{"shots since 2026-12-12 06:00:00: 1 taken, 0 failed"});
}

QTEST_GUILESS_MAIN(RunReportTest)
#include "test_run_report.moc"
