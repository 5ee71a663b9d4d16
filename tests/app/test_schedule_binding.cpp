#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/schedule_binding.h"
#include "core/settings.h"
#include "schedule/capture_engine.h"
#include "support/test_env.h"

using settings::Key;

// The main window's capture controls bound to an engine whose camera work only records.
class Controls {
 public:
  explicit Controls(int storedRow) {
    settings::SaveSetting(Key::OftenIndex, QString::number(storedRow));
    engine = std::make_unique<CaptureEngine>(CaptureActions{
        [] {}, [] {}, [this](Camera::Clock::time_point) { ++shots; }, [] {}});
    binding = std::make_unique<ScheduleBinding>(
        ScheduleControls{&frame4, &bar, &list, &button4, &button2, &height, &width}, *engine);
    engine->loadInterval();
    binding->fillIntervalList();
    engine->restoreSwitch("On");
  }

  QGroupBox frame4{"On. Next webcam shot will occur in:"};
  QProgressBar bar;
  QTreeWidget list;
  QPushButton button4{"Turn On"};
  QPushButton button2{"Take Webcam Shot Now (Test)"};
  QLabel height{"Height"};
  QLabel width{"Width"};
  int shots = 0;
  std::unique_ptr<CaptureEngine> engine;
  std::unique_ptr<ScheduleBinding> binding;
};

class ScheduleBindingTest : public QObject {
  Q_OBJECT

 private slots:
  void theStoredRowIsSelectedWithoutAClick();
  void theEngineShowsInTheControls();
  void aClickRestartsTheCount_data();
  void aClickRestartsTheCount();
  void anEmptySelectionKeepsTheInterval();
  void theButtonsDriveTheEngine();

 private:
  TestEnvironment env_;
};

void ScheduleBindingTest::theStoredRowIsSelectedWithoutAClick() {
  Controls controls(4);
  QCOMPARE(controls.list.topLevelItemCount(), 14);
  QCOMPARE(controls.list.headerItem()->text(0), QString("How often would you like to take a webcam snapshots?"));
  QCOMPARE(controls.list.selectedItems().value(0)->text(0), QString("Shot every 1 minute"));
  QCOMPARE(controls.button4.text(), QString("Turn Off"));
}

void ScheduleBindingTest::theEngineShowsInTheControls() {
  Controls controls(1);
  controls.engine->tick();
  controls.engine->tick();
  QCOMPARE(controls.frame4.title(), QString("On. Next webcam shot will occur in: 00:00:04"));
  QCOMPARE(controls.bar.maximum(), 5);
  QCOMPARE(controls.bar.value(), 2);
}

void ScheduleBindingTest::aClickRestartsTheCount_data() {
  QTest::addColumn<int>("clickedRow");  // -1: the Down key instead of the mouse
  QTest::addColumn<int>("seconds");
  QTest::newRow("mouse on another row") << 2 << 30;
  QTest::newRow("mouse on the same row") << 1 << 10;
  QTest::newRow("keyboard to the next row") << -1 << 30;
}

void ScheduleBindingTest::aClickRestartsTheCount() {
  QFETCH(int, clickedRow);
  QFETCH(int, seconds);
  Controls controls(2);
  controls.list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&controls.list));
  for (int i = 0; i < 4; ++i) controls.engine->tick();
  if (clickedRow < 0) {
    QTest::keyClick(&controls.list, Qt::Key_Down);
    clickedRow = 2;
  } else {
    const QRect row = controls.list.visualItemRect(controls.list.topLevelItem(clickedRow));
    QTest::mouseClick(controls.list.viewport(), Qt::LeftButton, {}, row.center());
  }
  QCOMPARE(controls.engine->elapsedSeconds(), 0);
  QCOMPARE(controls.engine->oftenSeconds(), seconds);
  QCOMPARE(settings::GetSetting(Key::OftenIndex), QString::number(clickedRow + 1));
}

void ScheduleBindingTest::anEmptySelectionKeepsTheInterval() {
  Controls controls(3);
  controls.engine->tick();
  controls.list.clearSelection();
  QCOMPARE(controls.list.selectedItems().value(0)->text(0), QString("Shot every 30 seconds"));
  controls.engine->tick();
  QCOMPARE(controls.frame4.title(), QString("On. Next webcam shot will occur in: 00:00:29"));
}

void ScheduleBindingTest::theButtonsDriveTheEngine() {
  Controls controls(2);
  controls.button2.click();
  QCOMPARE(controls.shots, 1);
  controls.engine->shotFinished({});
  controls.button4.click();
  QCOMPARE(controls.button4.text(), QString("Turn On"));
  QCOMPARE(controls.frame4.title(), QString("Off."));
  controls.button4.click();
  QCOMPARE(controls.button4.text(), QString("Turn Off"));
  QCOMPARE(controls.height.text(), QString("Height: 320"));
  QCOMPARE(controls.width.text(), QString("Width: 240"));
}

QTEST_MAIN(ScheduleBindingTest)
#include "test_schedule_binding.moc"
