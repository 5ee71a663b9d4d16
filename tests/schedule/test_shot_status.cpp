/*
 * Checks ShotStatusText, which turns a ShotResult into the one-line status text: a written shot
 * gives its time and file name, a failure gives the time, the reason and any details, and a shot
 * held back for room gives both sizes. Each table row builds a result through Result() and names
 * the exact text expected, and a default ShotResult must give an empty string.
 */
#include <QtTest>

#include "schedule/capture_thread.h"
#include "schedule/shot_status.h"

namespace {

// Every result carries this time, so each expected text starts with 16:22:38 in 24-hour form, even
// where the file name spells the hour as 4 PM.
const QDateTime kAt(QDate(2026, 12, 12), QTime(16, 22, 38));

// An empty path, failure or details means none; lowSpace, when given, holds the free space and the
// limit in megabytes, as the expected text shows.
ShotResult Result(const QString& path, const QString& failure, const QString& details,
                  std::optional<LowSpace> lowSpace = std::nullopt) {
  ShotResult result;
  result.path = path;
  result.failure = failure;
  result.details = details;
  result.when = kAt;
  result.lowSpace = lowSpace;
  return result;
}

}  // namespace

class ShotStatusTest : public QObject {
  Q_OBJECT

 private slots:
  void tellsTheShotOrWhyItFailed_data();
  void tellsTheShotOrWhyItFailed();
  void aShotThatNeverRanSaysNothing();
};

void ShotStatusTest::tellsTheShotOrWhyItFailed_data() {
  QTest::addColumn<ShotResult>("result");
  QTest::addColumn<QString>("text");
  QTest::newRow("written")
      << Result("/home/u/shots/SS 12 12 2026 4 22 38 PM.JPG", {}, {})
      << "Last shot: 16:22:38, SS 12 12 2026 4 22 38 PM.JPG";
  QTest::newRow("a missing folder")
      << Result({}, "Folder does not exist", "/media/usb/shots/")
      << "16:22:38: Folder does not exist: /media/usb/shots/";
  // The details take the full stop's place.
  QTest::newRow("a camera that sent nothing")
      << Result({}, "Error taking screenshot.", "the test picture: no picture came in time")
      << "16:22:38: Error taking screenshot: the test picture: no picture came in time";
  // A full stop inside the reason stays as it is; only a final one gives way to the details, as
  // the row above shows.
  QTest::newRow("a failed write")
      << Result({}, "Cannot save the image. GDI+ Error:2", "No space left on device")
      << "16:22:38: Cannot save the image. GDI+ Error:2: No space left on device";
  QTest::newRow("a failure without details keeps its full stop")
      << Result({}, "Error taking screenshot.", {}) << "16:22:38: Error taking screenshot.";
  // A newline in the details becomes one space: "Desk\":\nInternal" reads "Desk\": Internal".
  QTest::newRow("a reason over several lines is one line")
      << Result({}, "Error taking screenshot.", "the camera \"Desk\":\nInternal data stream error.")
      << "16:22:38: Error taking screenshot: the camera \"Desk\": Internal data stream error.";
  // With no path and no failure, only LowSpace{120, 500}: the first number is the free space, the
  // second the limit it fell below.
  QTest::newRow("held back for room")
      << Result({}, {}, {}, LowSpace{120, 500})
      << "16:22:38: Not saved: 120 MB free in the save folder, less than 500 MB";
}

void ShotStatusTest::tellsTheShotOrWhyItFailed() {
  QFETCH(ShotResult, result);
  QFETCH(QString, text);
  QCOMPARE(ShotStatusText(result), text);
}

// A ShotResult with no path, no failure and no low-space note gives an empty text, not a time with
// nothing after it.
void ShotStatusTest::aShotThatNeverRanSaysNothing() { QCOMPARE(ShotStatusText(ShotResult()), QString()); }

QTEST_APPLESS_MAIN(ShotStatusTest)
#include "test_shot_status.moc"
