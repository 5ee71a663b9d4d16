/*
 * Drives CaptureSchedule, the one-second countdown between webcam shots, through a Fixture that
 * wires it to real Qt widgets and to camera and shot callbacks that only append to a log. Each
 * tick() calls the timer handler directly and returns the remaining time, the progress bar and the
 * logged calls as one string, so a test compares ticks as text. The interval comes from the stored
 * OftenIndex, which picks a row of the interval list. Other tests press the on/off and test-shot
 * buttons, click the list, or open a message box inside a shot to see how ticks arriving meanwhile
 * are counted.
 */
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "core/settings.h"
#include "schedule/capture_schedule.h"
#include "schedule/intervals.h"
#include "support/test_env.h"

using settings::Key;

// The main window's controls that the schedule drives, with a camera and a shot that
// only record what is asked of them. Ticks are delivered by calling the handler.
class Fixture {
 public:
  // storedRow is saved as OftenIndex before the schedule is built: 1 gives 5 seconds, 2 gives 10,
  // 3 gives 30 and 14 gives 24 hours, one more than the list row. Clearing the log afterwards
  // drops whatever setup asked of the camera, so each test starts from an empty log.
  explicit Fixture(int storedRow, const QString& backupSwitch = "On") {
    settings::SaveSetting(Key::OftenIndex, QString::number(storedRow));
    // The four camera callbacks log start, stop, grab and clear; grab returns 0 each time.
    CameraActions camera{[this] { log << "start"; }, [this] { log << "stop"; },
                         [this] { log << "grab"; return 0; }, [this] { log << "clear"; }};
    schedule = std::make_unique<CaptureSchedule>(
        ScheduleControls{&frame4, &bar, &list, &button4, &height, &width},
        [this] {
          // The shot logs first, then runs onShot, which tests set so that a box opens while the
          // shot is in progress.
          log << "shot";
          if (onShot) onShot();
        },
        camera);
    schedule->fillIntervalList();
    schedule->restoreSwitch(backupSwitch);
    log.clear();
  }

  // One tick, summarised as "status progress/maximum [events]".
  QString tick() {
    log.clear();
    // Called directly rather than through a timer, so each call is exactly one tick.
    schedule->Timer1_Timer();
    // Removing the running title's prefix leaves just the countdown, such as 00:00:05; the Off.
    // title has no such prefix and stays whole.
    QString line = frame4.title().remove("On. Next webcam shot will occur in: ") + " " +
                   QString::number(bar.value()) + "/" + QString::number(bar.maximum());
    if (!log.isEmpty()) line += " " + log.join(",");
    return line;
  }

  QGroupBox frame4{"On. Next webcam shot will occur in:"};
  QProgressBar bar;
  QTreeWidget list;
  QPushButton button4{"Turn On"};
  QLabel height{"Height"};
  QLabel width{"Width"};
  // Camera, shot and stop calls in order; tick() clears it first, so one line holds one tick's
  // calls.
  QStringList log;
  std::function<void()> onShot;
  // Declared last, so it is destroyed first, before the widgets it points to.
  std::unique_ptr<CaptureSchedule> schedule;
};

class CaptureScheduleTest : public QObject {
  Q_OBJECT

 private slots:
  void intervalSeconds_data();
  void intervalSeconds();
  void countdownCycle_data();
  void countdownCycle();
  void dayLongIntervalWrapsTheClock();
  void aClickRestartsTheCount_data();
  void aClickRestartsTheCount();
  void anEmptySelectionKeepsTheInterval();
  void offAndOnResumesTheCount();
  void turnOnShowsTheStoredDimensionAndEnablesTheTimer();
  void aTickWithTheTimerOffSaysOff();
  void testShotWhileOffOnlyTellsTheUser();
  void testShotWhileOnLeavesTheCountdown();
  void ticksDuringAShotDoNotNest();
  void aTestShotOpenPastTheIntervalKeepsTheCountGoing();

 private:
  // A member, so one environment lasts across every test function of this object.
  TestEnvironment env_;
};

void CaptureScheduleTest::intervalSeconds_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("seconds");
  QTest::newRow("first") << "Shot every 5 seconds" << 5;
  QTest::newRow("minute") << "Shot every 1 minute" << 60;
  QTest::newRow("hour") << "Shot every 1 hour" << 3600;
  QTest::newRow("last") << "Shot every 24 hours" << 86400;
  // The text must match a list entry exactly, case included; anything else gives 0.
  QTest::newRow("other case") << "shot every 5 seconds" << 0;
  QTest::newRow("unknown") << "Shot every 3 seconds" << 0;
}

void CaptureScheduleTest::intervalSeconds() {
  QFETCH(QString, text);
  QFETCH(int, seconds);
  QCOMPARE(IntervalSeconds(text), seconds);
}

void CaptureScheduleTest::countdownCycle_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QStringList>("ticks");
  // Each line is the time left, then elapsed/interval on the bar. Grab and clear come on the ticks
  // showing 6, 5 and 4 seconds left, which a 5-second interval cuts to 5 and 4. The shot and a
  // camera stop come when the bar is full, and the next tick starts again at the full interval.
  QTest::newRow("5 seconds") << 1
                             << QStringList{"00:00:05 1/5 grab,clear", "00:00:04 2/5 grab,clear", "00:00:03 3/5",
                                            "00:00:02 4/5", "00:00:01 5/5 shot,stop", "00:00:05 1/5 grab,clear"};
  QTest::newRow("10 seconds") << 2
                              << QStringList{"00:00:10 1/10", "00:00:09 2/10", "00:00:08 3/10", "00:00:07 4/10",
                                             "00:00:06 5/10 grab,clear", "00:00:05 6/10 grab,clear",
                                             "00:00:04 7/10 grab,clear", "00:00:03 8/10", "00:00:02 9/10",
                                             "00:00:01 10/10 shot,stop", "00:00:10 1/10"};
}

void CaptureScheduleTest::countdownCycle() {
  QFETCH(int, row);
  QFETCH(QStringList, ticks);
  Fixture fixture(row);
  QStringList seen;
  for (qsizetype i = 0; i < ticks.size(); ++i) seen << fixture.tick();
  QCOMPARE(seen, ticks);
}

void CaptureScheduleTest::dayLongIntervalWrapsTheClock() {
  Fixture fixture(14);
  // 86400 seconds shown as HH:mm:ss wraps to 00:00:00; one tick later it reads 23:59:59.
  QCOMPARE(fixture.tick(), QString("00:00:00 1/86400"));
  QCOMPARE(fixture.tick(), QString("23:59:59 2/86400"));
}

void CaptureScheduleTest::aClickRestartsTheCount_data() {
  QTest::addColumn<int>("clickedRow");  // -1: the Down key instead of the mouse
  QTest::addColumn<QString>("nextTick");
  QTest::newRow("mouse on another row") << 2 << "00:00:30 1/30";
  QTest::newRow("mouse on the same row") << 1 << "00:00:10 1/10";
  QTest::newRow("keyboard to the next row") << -1 << "00:00:30 1/30";
}

void CaptureScheduleTest::aClickRestartsTheCount() {
  QFETCH(int, clickedRow);
  QFETCH(QString, nextTick);
  Fixture fixture(2);
  // Shown and exposed, so visualItemRect gives real positions and the clicks reach the viewport.
  fixture.list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&fixture.list));
  // Four ticks make elapsed 4 before the click, so a reset to 0 can be seen.
  for (int i = 0; i < 4; ++i) fixture.tick();
  if (clickedRow < 0) {
    QTest::keyClick(&fixture.list, Qt::Key_Down);
    // Down moves from the 10-second row (row 1) to row 2, the 30-second one.
    clickedRow = 2;
  } else {
    const QRect row = fixture.list.visualItemRect(fixture.list.topLevelItem(clickedRow));
    QTest::mouseClick(fixture.list.viewport(), Qt::LeftButton, {}, row.center());
  }
  // Any click, even on the row already chosen, restarts the count and stores the row's index plus
  // one.
  QCOMPARE(fixture.schedule->elapsedSeconds(), 0);
  QCOMPARE(settings::GetSetting(Key::OftenIndex), QString::number(clickedRow + 1));
  QCOMPARE(fixture.tick(), nextTick);
}

void CaptureScheduleTest::anEmptySelectionKeepsTheInterval() {
  Fixture fixture(3);
  fixture.tick();
  // Clearing the selection does not reset the count: the 30-second row stays selected and the next
  // tick continues at 2/30.
  fixture.list.clearSelection();
  QCOMPARE(fixture.list.selectedItems().value(0)->text(0), QString("Shot every 30 seconds"));
  QCOMPARE(fixture.tick(), QString("00:00:29 2/30"));
}

void CaptureScheduleTest::offAndOnResumesTheCount() {
  Fixture fixture(2);
  // Seven ticks of 10 seconds leave elapsed at 7.
  for (int i = 0; i < 7; ++i) fixture.tick();
  fixture.log.clear();
  fixture.schedule->PushButton4_Click();
  QCOMPARE(fixture.button4.text(), QString("Turn On"));
  QCOMPARE(fixture.frame4.title(), QString("Off."));
  QVERIFY(!fixture.schedule->isTicking());
  QCOMPARE(settings::GetSetting(Key::BackupSwitch), QString("Off"));
  QCOMPARE(fixture.log, QStringList{"stop"});

  fixture.log.clear();
  fixture.schedule->PushButton4_Click();
  QCOMPARE(fixture.button4.text(), QString("Turn Off"));
  QCOMPARE(fixture.frame4.title(), QString("On. Next Webcam Shot will occur in:"));
  QVERIFY(fixture.schedule->isTicking());
  QCOMPARE(settings::GetSetting(Key::BackupSwitch), QString("On"));
  QCOMPARE(fixture.log, QStringList{"start"});
  // Turning back on keeps elapsed at 7, so the next tick is the eighth, with 3 seconds left.
  QCOMPARE(fixture.tick(), QString("00:00:03 8/10"));
}

void CaptureScheduleTest::turnOnShowsTheStoredDimensionAndEnablesTheTimer() {
  Fixture fixture(2, "Off");
  settings::SaveSetting(Key::Height, "480");
  settings::SaveSetting(Key::Width, "640");
  // Turning on must enable the timer again at one second, not only set the switch.
  fixture.schedule->setTimerEnabled(false);  // as "Change Dimension" leaves it
  fixture.button4.click();
  QCOMPARE(fixture.height.text(), QString("Height: 480"));
  QCOMPARE(fixture.width.text(), QString("Width: 640"));
  QVERIFY(fixture.schedule->timerEnabled());
  QCOMPARE(fixture.schedule->timerInterval(), 1000);
  QVERIFY(fixture.schedule->isTicking());
}

void CaptureScheduleTest::aTickWithTheTimerOffSaysOff() {
  Fixture fixture(2, "Off");
  // A tick while off puts Off. back in the title without counting or touching the camera.
  fixture.frame4.setTitle("something else");
  fixture.tick();
  QCOMPARE(fixture.frame4.title(), QString("Off."));
  QCOMPARE(fixture.schedule->elapsedSeconds(), 0);
  QVERIFY(fixture.log.isEmpty());
}

void CaptureScheduleTest::testShotWhileOffOnlyTellsTheUser() {
  RecordingMessages boxes;
  Fixture fixture(2, "Off");
  // PushButton2 is the test shot; while off it only shows a message without an icon.
  fixture.schedule->PushButton2_Click();
  QCOMPARE(boxes.shown.size(), 1);
  QCOMPARE(boxes.shown[0].text,
           QString("You need to turn ON the camera, then press the 'Turn On' button to again to start capturing"));
  QCOMPARE(boxes.shown[0].icon, UserMessages::Icon::None);
  QVERIFY(fixture.log.isEmpty());
}

void CaptureScheduleTest::testShotWhileOnLeavesTheCountdown() {
  RecordingMessages boxes;
  Fixture fixture(2);
  // After three ticks, the test shot takes a shot and stops the camera but leaves elapsed and the
  // bar at 3.
  for (int i = 0; i < 3; ++i) fixture.tick();
  fixture.schedule->PushButton2_Click();
  QCOMPARE(fixture.log, QStringList({"shot", "stop"}));
  QCOMPARE(fixture.schedule->elapsedSeconds(), 3);
  QCOMPARE(fixture.bar.value(), 3);
  QVERIFY(boxes.shown.isEmpty());
}

void CaptureScheduleTest::ticksDuringAShotDoNotNest() {
  RecordingMessages boxes;
  Fixture fixture(1);
  // The shot shows a box; while it is open three more ticks arrive.
  fixture.onShot = [&] { userMessages().message("Error taking screenshot.", UserMessages::Icon::Warning); };
  // onShow clears itself before ticking, so a box shown during the inner ticks cannot start them
  // again.
  boxes.onShow = [&] {
    boxes.onShow = nullptr;
    for (int i = 0; i < 3; ++i) fixture.schedule->Timer1_Timer();
  };
  QStringList seen;
  for (int i = 0; i < 5; ++i) seen << fixture.tick();
  // The three ticks inside the box counted on and shot nothing; the first of them ran
  // past the interval, which the running shot stands for, so the count started again.
  QCOMPARE(seen.last(), QString("00:00:04 2/5 shot,stop"));
  QCOMPARE(boxes.shown.size(), 1);
  QCOMPARE(fixture.schedule->elapsedSeconds(), 0);
  QCOMPARE(fixture.tick(), QString("00:00:05 1/5 grab,clear"));
}

void CaptureScheduleTest::aTestShotOpenPastTheIntervalKeepsTheCountGoing() {
  RecordingMessages boxes;
  Fixture fixture(1);
  for (int i = 0; i < 3; ++i) fixture.tick();
  // The test shot's box stays open for four ticks, across the end of the interval.
  fixture.onShot = [&] { userMessages().message("Error taking screenshot.", UserMessages::Icon::Warning); };
  boxes.onShow = [&] {
    boxes.onShow = nullptr;
    // Elapsed goes from 3 to 7 while the box is open, and these ticks take no shot, as the single
    // box shows. One 5-second interval passes and leaves 2, so the next tick shows 3/5.
    for (int i = 0; i < 4; ++i) fixture.schedule->Timer1_Timer();
  };
  fixture.schedule->PushButton2_Click();
  QCOMPARE(boxes.shown.size(), 1);
  // Cleared so that the scheduled shot below opens no box.
  fixture.onShot = nullptr;
  QCOMPARE(fixture.tick(), QString("00:00:03 3/5"));
  QCOMPARE(fixture.tick(), QString("00:00:02 4/5"));
  QCOMPARE(fixture.tick(), QString("00:00:01 5/5 shot,stop"));
}

// QTEST_MAIN builds a QApplication, which the widgets in Fixture need.
QTEST_MAIN(CaptureScheduleTest)
#include "test_capture_schedule.moc"
