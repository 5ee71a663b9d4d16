/*
 * Unit tests for CaptureEngine's countdown, on/off switch, test shots, capture hours and low-disk
 * pause, run without a real timer or camera. Each test builds a Fixture whose four actions only
 * append start, grab, shot or release to a log, whose clock returns a time the test sets, and
 * which copies the engine's status, progress, switch and dimension signals into fields. Tests call
 * tick() once per simulated second and compare its one-line summary, so the expected strings spell
 * out the whole cycle. A shot ends either at once inside the shot action or later, when a test
 * calls shotFinished itself; the later case models a shot still running across ticks.
 */
#include <QtTest>

#include "core/settings.h"
#include "schedule/capture_engine.h"
#include "schedule/intervals.h"
#include "support/test_env.h"

using settings::Key;

// The engine with actions that only record what is asked of them, and a clock that the test
// sets. Ticks are delivered by calling the handler; a shot ends when the test says so
// (finishShots), as the capture thread would report it.
class Fixture {
 public:
  // storedRow is saved as OftenIndex before loadInterval reads it: row 1 gives 5 seconds, 2 gives
  // 10 and 14 gives 86400, as the tests below show. backupSwitch goes to restoreSwitch, so "Off"
  // builds an engine that is not counting.
  explicit Fixture(int storedRow, const QString& backupSwitch = "On") {
    settings::SaveSetting(Key::OftenIndex, QString::number(storedRow));
    // The actions come in the order start, grab, shot, release, and each appends its word to log;
    // tick() joins these words into its summary.
    CaptureActions actions{[this] { log << "start"; }, [this] { log << "grab"; },
                           [this](Camera::Clock::time_point) {
                             log << "shot";
                             // With finishShots set, the shot ends inside the shot action, so the
                             // engine is no longer shooting when tick returns; tests clear the
                             // flag to keep a shot running across ticks.
                             if (finishShots) engine->shotFinished({});
                           },
                           [this] { log << "release"; }};
    // The clock returns now, so a test moves the time of day by assigning it, which the
    // capture-hours tests rely on.
    engine = std::make_unique<CaptureEngine>(actions, [this] { return now; });
    QObject::connect(engine.get(), &CaptureEngine::statusChanged, [this](const QString& text) { status = text; });
    QObject::connect(engine.get(), &CaptureEngine::progressChanged, [this](int maximum, int value) {
      // As the countdown bar shows it: a value past the maximum is not shown.
      barMaximum = maximum;
      if (value <= maximum) barValue = value;
    });
    QObject::connect(engine.get(), &CaptureEngine::switchChanged, [this](const QString& text) { caption = text; });
    QObject::connect(engine.get(), &CaptureEngine::dimensionShown, [this](const QString& h, const QString& w) {
      dimension = h + " " + w;
    });
    engine->loadInterval();
    engine->restoreSwitch(backupSwitch);
    // Drops the "start" that restoreSwitch("On") logs, so tests that read log directly see only
    // their own steps.
    log.clear();
  }

  // One tick, summarised as "status progress/maximum [events]".
  QString tick() {
    log.clear();
    engine->tick();
    // Removing the prefix leaves only the remaining time, as in "00:00:05 1/5 grab"; a status
    // without that prefix, such as an outside-hours or paused line, is kept whole.
    QString line = QString(status).remove("On. Next webcam shot will occur in: ") + " " +
                   QString::number(barValue) + "/" + QString::number(barMaximum);
    if (!log.isEmpty()) line += " " + log.join(",");
    return line;
  }

  QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(12, 0));  // a Monday
  QString status = "On. Next webcam shot will occur in:";
  QString caption = "Turn On";
  QString dimension;
  int barValue = 0;
  int barMaximum = 100;
  QStringList log;
  bool finishShots = true;
  std::unique_ptr<CaptureEngine> engine;
};

class CaptureEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void intervalSeconds_data();
  void intervalSeconds();
  void countdownCycle_data();
  void countdownCycle();
  void dayLongIntervalWrapsTheClock();
  void aPickRestartsTheCount();
  void offAndOnResumesTheCount();
  void turnOnShowsTheStoredDimensionAndEnablesTheTimer();
  void aTickWithTheTimerOffSaysOff();
  void testShotWhileOffOnlyTellsTheUser();
  void testShotWhileOnLeavesTheCountdown();
  void ticksDuringAShotCountOnAndStartNoSecondShot();
  void aTestShotRunningPastTheIntervalStandsForItsShot();
  void theSwitchComesBackAsStored_data();
  void theSwitchComesBackAsStored();
  void outsideTheHoursNoShotAndNoCamera_data();
  void outsideTheHoursNoShotAndNoCamera();
  void shotsBeginWithTheHours();
  void theTestButtonShootsOutsideTheHours();
  void theGuardIsToldOnceAndLiftsByItself();

 private:
  TestEnvironment env_;
};

// Each test starts with the capture hours off.
void CaptureEngineTest::cleanup() {
  for (Key key : {Key::CaptureFrom, Key::CaptureTo, Key::CaptureDays}) settings::SaveSetting(key, "");
}

void CaptureEngineTest::intervalSeconds_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("seconds");
  QTest::newRow("first") << "Shot every 5 seconds" << 5;
  QTest::newRow("minute") << "Shot every 1 minute" << 60;
  QTest::newRow("hour") << "Shot every 1 hour" << 3600;
  QTest::newRow("last") << "Shot every 24 hours" << 86400;
  // Matching is exact: a lower-case "shot" or an interval not in the list gives 0.
  QTest::newRow("other case") << "shot every 5 seconds" << 0;
  QTest::newRow("unknown") << "Shot every 3 seconds" << 0;
}

void CaptureEngineTest::intervalSeconds() {
  QFETCH(QString, text);
  QFETCH(int, seconds);
  QCOMPARE(IntervalSeconds(text), seconds);
}

void CaptureEngineTest::countdownCycle_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QStringList>("ticks");
  // At 5 seconds the grabs fall on the first two ticks and the shot on the fifth, when one second
  // remains; the sixth tick starts the next cycle with a grab again.
  QTest::newRow("5 seconds") << 1
                             << QStringList{"00:00:05 1/5 grab", "00:00:04 2/5 grab", "00:00:03 3/5",
                                            "00:00:02 4/5", "00:00:01 5/5 shot", "00:00:05 1/5 grab"};
  // At 10 seconds the three grabs fall at 6, 5 and 4 seconds remaining, so they come shortly
  // before the shot and not at the start of the interval.
  QTest::newRow("10 seconds") << 2
                              << QStringList{"00:00:10 1/10", "00:00:09 2/10", "00:00:08 3/10", "00:00:07 4/10",
                                             "00:00:06 5/10 grab", "00:00:05 6/10 grab",
                                             "00:00:04 7/10 grab", "00:00:03 8/10", "00:00:02 9/10",
                                             "00:00:01 10/10 shot", "00:00:10 1/10"};
}

void CaptureEngineTest::countdownCycle() {
  QFETCH(int, row);
  QFETCH(QStringList, ticks);
  Fixture fixture(row);
  QStringList seen;
  for (qsizetype i = 0; i < ticks.size(); ++i) seen << fixture.tick();
  QCOMPARE(seen, ticks);
}

void CaptureEngineTest::dayLongIntervalWrapsTheClock() {
  Fixture fixture(14);
  // 86400 seconds would read 24:00:00, which the clock text shows as 00:00:00 on the first tick;
  // the second tick shows 23:59:59.
  QCOMPARE(fixture.tick(), QString("00:00:00 1/86400"));
  QCOMPARE(fixture.tick(), QString("23:59:59 2/86400"));
}

void CaptureEngineTest::aPickRestartsTheCount() {
  Fixture fixture(2);
  for (int i = 0; i < 4; ++i) fixture.tick();
  // Picking row 2 after four ticks stores OftenIndex "3", a 30-second interval, and zeroes the
  // count, so the next tick is 1/30 instead of going on at 5.
  fixture.engine->selectInterval(2);
  QCOMPARE(fixture.engine->elapsedSeconds(), 0);
  QCOMPARE(settings::GetSetting(Key::OftenIndex), QString("3"));
  QCOMPARE(fixture.tick(), QString("00:00:30 1/30"));
}

void CaptureEngineTest::offAndOnResumesTheCount() {
  Fixture fixture(2);
  for (int i = 0; i < 7; ++i) fixture.tick();
  fixture.log.clear();
  // Turning off releases the camera and stores "Off" as the backup switch, but keeps the elapsed
  // count of 7.
  fixture.engine->toggleCapture();
  QCOMPARE(fixture.caption, QString("Turn On"));
  QCOMPARE(fixture.status, QString("Off."));
  QVERIFY(!fixture.engine->isTicking());
  QCOMPARE(settings::GetSetting(Key::BackupSwitch), QString("Off"));
  QCOMPARE(fixture.log, QStringList{"release"});

  fixture.log.clear();
  fixture.engine->toggleCapture();
  QCOMPARE(fixture.caption, QString("Turn Off"));
  QCOMPARE(fixture.status, QString("On. Next Webcam Shot will occur in:"));
  QVERIFY(fixture.engine->isTicking());
  QCOMPARE(settings::GetSetting(Key::BackupSwitch), QString("On"));
  QCOMPARE(fixture.log, QStringList{"start"});
  // Back on, the count resumes at 8 of 10 instead of restarting, and this tick neither grabs nor
  // shoots because 3 seconds remain.
  QCOMPARE(fixture.tick(), QString("00:00:03 8/10"));
}

void CaptureEngineTest::turnOnShowsTheStoredDimensionAndEnablesTheTimer() {
  Fixture fixture(2, "Off");
  settings::SaveSetting(Key::Height, "480");
  settings::SaveSetting(Key::Width, "640");
  fixture.engine->setTimerEnabled(false);  // as "Change Dimension" leaves it
  // Toggling on must re-enable the timer at 1000 ms and emit the stored height and width.
  fixture.engine->toggleCapture();
  QCOMPARE(fixture.dimension, QString("Height: 480 Width: 640"));
  QVERIFY(fixture.engine->timerEnabled());
  QCOMPARE(fixture.engine->timerInterval(), 1000);
  QVERIFY(fixture.engine->isTicking());
}

void CaptureEngineTest::aTickWithTheTimerOffSaysOff() {
  Fixture fixture(2, "Off");
  fixture.status = "something else";
  // A tick while off neither counts nor calls any action; it only rewrites the status to "Off.".
  fixture.tick();
  QCOMPARE(fixture.status, QString("Off."));
  QCOMPARE(fixture.engine->elapsedSeconds(), 0);
  QVERIFY(fixture.log.isEmpty());
}

void CaptureEngineTest::testShotWhileOffOnlyTellsTheUser() {
  // boxes collects the messages shown during the test, so their text and icon can be checked.
  RecordingMessages boxes;
  Fixture fixture(2, "Off");
  fixture.engine->takeTestShot();
  QCOMPARE(boxes.shown.size(), 1);
  QCOMPARE(boxes.shown[0].text,
           QString("You need to turn ON the camera, then press the 'Turn On' button to again to start capturing"));
  QCOMPARE(boxes.shown[0].icon, UserMessages::Icon::None);
  QVERIFY(fixture.log.isEmpty());
}

void CaptureEngineTest::testShotWhileOnLeavesTheCountdown() {
  RecordingMessages boxes;
  Fixture fixture(2);
  for (int i = 0; i < 3; ++i) fixture.tick();
  fixture.log.clear();
  fixture.engine->takeTestShot();
  QCOMPARE(fixture.log, QStringList({"shot"}));
  // A test shot is taken at once but leaves the countdown alone: elapsed and the bar both stay at
  // 3.
  QCOMPARE(fixture.engine->elapsedSeconds(), 3);
  QCOMPARE(fixture.barValue, 3);
  QVERIFY(boxes.shown.isEmpty());
}

void CaptureEngineTest::ticksDuringAShotCountOnAndStartNoSecondShot() {
  Fixture fixture(1);
  fixture.finishShots = false;  // the shot waits for its frame, or its box is open
  QStringList seen;
  for (int i = 0; i < 5; ++i) seen << fixture.tick();
  QCOMPARE(seen.last(), QString("00:00:01 5/5 shot"));
  QVERIFY(fixture.engine->shooting());
  // Ticks go on counting; the grabs and the shot of the next interval are left to the
  // running shot, which stands for it when the interval runs out again.
  QStringList during;
  // Five more ticks complete a full interval while the shot runs; its grabs and shot are skipped
  // and elapsed wraps back to 0.
  for (int i = 0; i < 5; ++i) during << fixture.tick();
  QCOMPARE(during, QStringList({"00:00:05 1/5", "00:00:04 2/5", "00:00:03 3/5", "00:00:02 4/5",
                                "00:00:01 5/5"}));
  QCOMPARE(fixture.engine->elapsedSeconds(), 0);
  fixture.engine->shotFinished({});
  QVERIFY(!fixture.engine->shooting());
  QCOMPARE(fixture.tick(), QString("00:00:05 1/5 grab"));
}

void CaptureEngineTest::aTestShotRunningPastTheIntervalStandsForItsShot() {
  Fixture fixture(1);
  for (int i = 0; i < 3; ++i) fixture.tick();
  fixture.finishShots = false;
  fixture.log.clear();
  fixture.engine->takeTestShot();
  QCOMPARE(fixture.log, QStringList({"shot"}));
  // A second press while it runs starts nothing.
  fixture.log.clear();
  // The test shot is still running, so this second press logs nothing.
  fixture.engine->takeTestShot();
  QVERIFY(fixture.log.isEmpty());
  QCOMPARE(fixture.tick(), QString("00:00:02 4/5"));
  QCOMPARE(fixture.tick(), QString("00:00:01 5/5"));
  // The interval ran out during the test shot, so it counts as that interval's shot and no
  // scheduled shot is started.
  QCOMPARE(fixture.engine->elapsedSeconds(), 0);
  fixture.engine->shotFinished({});
  fixture.finishShots = true;
  QCOMPARE(fixture.tick(), QString("00:00:05 1/5 grab"));
}

void CaptureEngineTest::theSwitchComesBackAsStored_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<bool>("on");
  QTest::addColumn<bool>("ticking");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("On") << "On" << true << true << QStringList{"start"};
  QTest::newRow("Off") << "Off" << false << false << QStringList{};
  // Any stored text other than "On" leaves capture off, and the stored value itself is kept as it
  // was, as the last check shows.
  QTest::newRow("anything else") << "maybe" << false << false << QStringList{};
}

void CaptureEngineTest::theSwitchComesBackAsStored() {
  QFETCH(QString, stored);
  QFETCH(bool, on);
  QFETCH(bool, ticking);
  QFETCH(QStringList, log);
  settings::SaveSetting(Key::OftenIndex, "2");
  settings::SaveSetting(Key::BackupSwitch, stored);
  QStringList seen;
  CaptureEngine engine({[&] { seen << "start"; }, [&] { seen << "grab"; },
                        [&](Camera::Clock::time_point) { seen << "shot"; }, [&] { seen << "release"; }});
  engine.loadInterval();
  engine.restoreSwitch(stored);
  QCOMPARE(engine.captureOn(), on);
  QCOMPARE(engine.isTicking(), ticking);
  QCOMPARE(seen, log);
  QCOMPARE(settings::GetSetting(Key::BackupSwitch), stored);
}

void CaptureEngineTest::outsideTheHoursNoShotAndNoCamera_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("days");
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<QString>("status");
  // Days are empty in the first two rows yet capture resumes "today", so an empty day list
  // excludes no day.
  QTest::newRow("before the day's hours") << "07:00" << "19:00" << "" << QDateTime(QDate(2026, 12, 14), QTime(6, 0))
                                          << "Outside capture hours. Capture resumes today at 07:00.";
  // From later than to is a span over midnight: at noon on Monday the next start is 22:00 the same
  // day.
  QTest::newRow("a night span, by day") << "22:00" << "06:00" << "" << QDateTime(QDate(2026, 12, 14), QTime(12, 0))
                                        << "Outside capture hours. Capture resumes today at 22:00.";
  // 19 December is a Saturday, five days after the Monday default, so with weekdays only the next
  // start is Monday at midnight.
  QTest::newRow("the weekend") << "" << "" << "Mon,Tue,Wed,Thu,Fri" << QDateTime(QDate(2026, 12, 19), QTime(9, 0))
                               << "Outside capture hours. Capture resumes on Monday at 00:00.";
}

void CaptureEngineTest::outsideTheHoursNoShotAndNoCamera() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, days);
  QFETCH(QDateTime, now);
  QFETCH(QString, status);
  settings::SaveSetting(Key::CaptureFrom, from);
  settings::SaveSetting(Key::CaptureTo, to);
  settings::SaveSetting(Key::CaptureDays, days);
  Fixture fixture(1);
  fixture.now = now;
  QStringList asked;
  // Eleven ticks on the 5-second row run two full intervals plus one second, hence elapsed ends at
  // 1; the status must match on every tick.
  for (int i = 0; i < 11; ++i) {
    fixture.tick();
    QCOMPARE(fixture.status, status);
    asked << fixture.log;
  }
  // The camera is let go once, as capture leaves the hours, and never opened.
  QCOMPARE(asked, QStringList({"release"}));
  // The count goes on meanwhile.
  QCOMPARE(fixture.engine->elapsedSeconds(), 1);
}

void CaptureEngineTest::shotsBeginWithTheHours() {
  settings::SaveSetting(Key::CaptureFrom, "07:00");
  settings::SaveSetting(Key::CaptureTo, "19:00");
  Fixture fixture(1);
  // Starting ten seconds before 07:00, the first ten ticks lie outside the hours and cover two
  // whole intervals, so the count is back at 1/5 exactly at 07:00:00.
  fixture.now = QDateTime(QDate(2026, 12, 14), QTime(6, 59, 50));
  QStringList seen;
  for (int i = 0; i < 15; ++i) {
    // Each line is prefixed with the clock time before the tick, so the expected lines show when
    // each grab and shot happens.
    seen << fixture.now.toString("HH:mm:ss ") + fixture.tick();
    fixture.now = fixture.now.addSecs(1);
  }
  // Before 07:00 the count runs, but the shot that falls due is left out.
  for (const QString& line : seen.mid(0, 10)) {
    QVERIFY2(line.contains("Outside capture hours. Capture resumes today at 07:00.") && !line.contains("shot") &&
                 !line.contains("grab"),
             qPrintable(line));
  }
  // From 07:00:00 the normal pattern appears: grabs at 07:00:00 and 07:00:01, the shot at
  // 07:00:04.
  QCOMPARE(seen.mid(10), QStringList({"07:00:00 00:00:05 1/5 grab", "07:00:01 00:00:04 2/5 grab",
                                      "07:00:02 00:00:03 3/5", "07:00:03 00:00:02 4/5",
                                      "07:00:04 00:00:01 5/5 shot"}));
}

void CaptureEngineTest::theTestButtonShootsOutsideTheHours() {
  settings::SaveSetting(Key::CaptureFrom, "07:00");
  settings::SaveSetting(Key::CaptureTo, "19:00");
  Fixture fixture(2);
  fixture.now = QDateTime(QDate(2026, 12, 14), QTime(23, 0));
  // The first tick at 23:00 is outside 07:00 to 19:00 and releases the camera; the log is cleared
  // so only the test shot's action is compared.
  fixture.tick();
  fixture.log.clear();
  fixture.engine->takeTestShot();
  QCOMPARE(fixture.log, QStringList({"shot"}));
}

void CaptureEngineTest::theGuardIsToldOnceAndLiftsByItself() {
  RecordingMessages boxes;
  Fixture fixture(1);
  fixture.finishShots = false;
  QStringList shotsAsked;
  const auto interval = [&] {
    QStringList ticks;
    for (int i = 0; i < 5; ++i) ticks << fixture.tick();
    return ticks;
  };
  // As the message below shows, the first value is the free megabytes and the second the amount
  // shots must leave free.
  const LowSpace low{312, 500};
  interval();
  // The shot of the first interval reports low space, which shows exactly one warning box with
  // both figures.
  fixture.engine->shotFinished({{}, low});
  QCOMPARE(boxes.shown.size(), 1);
  QCOMPARE(boxes.shown[0].text, QString("Only 312 MB is free on the disk of the save folder, less than the 500 MB that "
                                        "shots must leave free. No shot is saved until there is room again; capture "
                                        "then goes on by itself."));
  QCOMPARE(boxes.shown[0].icon, UserMessages::Icon::Warning);
  // The status line says why, the camera is not warmed up, yet each shot asks again.
  const QString paused = "Paused: less than 500 MB free in the save folder. Next try in: ";
  QCOMPARE(interval(), QStringList({paused + "00:00:05 1/5", paused + "00:00:04 2/5", paused + "00:00:03 3/5",
                                    paused + "00:00:02 4/5", paused + "00:00:01 5/5 shot"}));
  QVERIFY(fixture.engine->spaceLow());
  // A second shortage while already paused shows no further box.
  fixture.engine->shotFinished({{}, low});
  QCOMPARE(boxes.shown.size(), 1);
  // Room again: the shot is written and everything is as before.
  interval();
  QStringList written;
  QObject::connect(fixture.engine.get(), &CaptureEngine::shotWritten, [&](const QString& path) { written << path; });
  // A result with a saved path and no shortage emits shotWritten with that path and lifts the
  // pause without any user action.
  fixture.engine->shotFinished({{"/shots/SS 1.JPG", {}, {}, {}}, std::nullopt});
  QCOMPARE(written, QStringList({"/shots/SS 1.JPG"}));
  QVERIFY(!fixture.engine->spaceLow());
  QCOMPARE(interval(), QStringList({"00:00:05 1/5 grab", "00:00:04 2/5 grab", "00:00:03 3/5", "00:00:02 4/5",
                                    "00:00:01 5/5 shot"}));
  // With the pause lifted, the status carries the normal prefix again.
  QCOMPARE(fixture.status, QString("On. Next webcam shot will occur in: 00:00:01"));
  // A later shortage is told again.
  fixture.engine->shotFinished({{}, LowSpace{20, 500}});
  QCOMPARE(boxes.shown.size(), 2);
}

QTEST_GUILESS_MAIN(CaptureEngineTest)
#include "test_capture_engine.moc"
