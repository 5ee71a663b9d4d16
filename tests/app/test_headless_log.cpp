#include <QtTest>

#include "app/headless_log.h"

namespace {

// What happens in a run, one step each: "camera" and "folder" are the failures of a shot,
// "error" an error box whose file and reason differ at every shot, "saved" and "lost" end
// the shot.
void Play(HeadlessLog& log, const QStringList& steps) {
  int shot = 0;
  for (const QString& step : steps) {
    if (step == "camera") {
      log.message("Error taking screenshot.", UserMessages::Icon::Warning,
                  shot % 2 ? "no picture came in time" : "the camera sent no picture for 10 s");
    } else if (step == "folder") {
      log.message("Folder does not exist", UserMessages::Icon::None, "/media/usb/shots/");
    } else if (step == "error") {
      log.errorBox("Cannot save the image. GDI+ Error:2\r\nin SaveAll",
                   QString("\r\noutfile: /shots/SS %1.JPG").arg(shot),
                   shot % 2 ? "Disk quota exceeded" : "No space left on device");
    } else {
      log.shotEnded(step == "saved");
      ++shot;
    }
  }
}

}  // namespace

class HeadlessLogTest : public QObject {
  Q_OBJECT

 private slots:
  void aFailureIsToldOnceAndOnceWhenItClears_data();
  void aFailureIsToldOnceAndOnceWhenItClears();
};

void HeadlessLogTest::aFailureIsToldOnceAndOnceWhenItClears_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("lines");
  const QString camera = "Error taking screenshot. (the camera sent no picture for 10 s)";
  const QString folder = "Folder does not exist (/media/usb/shots/)";
  QTest::newRow("good shots say nothing") << QStringList{"saved", "saved"} << QStringList{};
  QTest::newRow("a camera that is off for three shots, the reason changing")
      << QStringList{"camera", "lost", "camera", "lost", "camera", "lost", "saved"}
      << QStringList{camera, "the camera gave no picture for 3 shots; it is back"};
  QTest::newRow("still failing: no end yet")
      << QStringList{"camera", "lost", "camera", "lost"} << QStringList{camera};
  QTest::newRow("a folder that comes back")
      << QStringList{"folder", "lost", "folder", "lost", "saved"}
      << QStringList{folder, "shots are saved again after 2 shots that failed: "
                             "Folder does not exist"};
  QTest::newRow("an error whose file and reason differ at every shot")
      << QStringList{"error", "lost", "error", "lost", "saved"}
      << QStringList{"Cannot save the image. GDI+ Error:2 in SaveAll "
                     "outfile: /shots/SS 0.JPG (No space left on device)",
                     "shots are saved again after 2 shots that failed: Cannot save the image. "
                     "GDI+ Error:2"};
  QTest::newRow("a second outage is told again")
      << QStringList{"camera", "lost", "saved", "camera", "lost", "saved"}
      << QStringList{camera, "the camera gave no picture for 1 shot; it is back", camera,
                     "the camera gave no picture for 1 shot; it is back"};
  QTest::newRow("two failures, one clears first")
      << QStringList{"folder", "lost", "camera", "lost", "saved"}
      << QStringList{folder, "Error taking screenshot. (no picture came in time)",
                     "the camera gave no picture for 1 shot; it is back",
                     "shots are saved again after 2 shots that failed: Folder does not exist"};
  // A failure told by a shot that was saved all the same is not over while it recurs.
  QTest::newRow("a problem of saved shots")
      << QStringList{"folder", "saved", "folder", "saved", "saved"}
      << QStringList{folder, "no longer: Folder does not exist"};
}

void HeadlessLogTest::aFailureIsToldOnceAndOnceWhenItClears() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, lines);
  QStringList printed;
  HeadlessLog log([&printed](const QString& line) { printed << line; });
  Play(log, steps);
  QCOMPARE(printed, lines);
}

QTEST_APPLESS_MAIN(HeadlessLogTest)
#include "test_headless_log.moc"
