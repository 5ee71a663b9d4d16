/*
 * Checks that FakeCamera replays its scripted grab results in order, then plain frames, and
 * records every call with its arguments. A held grab must block its thread until cancel() or
 * hold(false) lets it end. The second test runs grabs on a std::thread and polls waitingGrabs from
 * the test thread, so the two sides share only the camera and an atomic counter.
 */
#include <QtTest>

#include <atomic>
#include <thread>

#include "support/desktop_session.h"
#include "support/fake_camera.h"

using namespace std::chrono_literals;
using Call = FakeCamera::Call;

// The fake that tests of the capture schedule drive from a capture thread.
class FakeCameraTest : public QObject {
  Q_OBJECT

 private slots:
  void answersFromItsScriptThenWithFrames();
  void aHeldGrabWaitsUntilCancelledOrLetGo();
};

void FakeCameraTest::answersFromItsScriptThenWithFrames() {
  FakeCamera camera;
  // The first grab gets the error and the second gets a red frame; later grabs get a default
  // frame.
  camera.script({{{}, "the camera is busy"}, {FakeCamera::Frame(Qt::red), {}}});
  camera.setWarmUpError("no camera found");
  // A failing warm-up leaves the camera closed, and it counts as open only after the grabs.
  QCOMPARE(camera.warmUp(), "no camera found");
  QVERIFY(!camera.isOpen());
  const Camera::Clock::time_point due = Camera::Clock::now() + 2s;
  QCOMPARE(camera.grab(due, 1500ms).error, "the camera is busy");
  QCOMPARE(camera.grab(due, 1500ms).frame.pixelColor(0, 0), QColor(Qt::red));
  QCOMPARE(camera.grab(due, 1500ms).frame, FakeCamera::Frame());
  QVERIFY(camera.isOpen());
  camera.release();
  QVERIFY(!camera.isOpen());
  const QList<FakeCamera::Record> records = camera.records();
  // The five records are the warm-up, three grabs and the release.
  QCOMPARE(records.size(), 5);
  QCOMPARE(records[1].call, Call::Grab);
  QVERIFY(records[1].due == due);
  QCOMPARE(records[1].wait, 1500ms);
  QCOMPARE(camera.count(Call::Grab), 3);
  QCOMPARE(records.last().call, Call::Release);
}

void FakeCameraTest::aHeldGrabWaitsUntilCancelledOrLetGo() {
  FakeCamera camera;
  camera.hold(true);
  Grab first;
  Grab second;
  Grab third;
  std::atomic<int> done = 0;
  std::thread capture([&] {
    // The camera is held, so this grab waits until the cancel.
    first = camera.grab(Camera::Clock::now(), 10s);
    ++done;
    // The cancel holds until the camera is let go.
    second = camera.grab(Camera::Clock::now(), 10s);
    // The release ends the cancel, so the third grab waits on the hold again instead of failing.
    camera.release();
    ++done;
    third = camera.grab(Camera::Clock::now(), 10s);
    ++done;
  });
  // The waitFor results are checked only after join(). A QVERIFY returning early with the thread
  // still joinable would end the program through std::terminate.
  const bool waiting = DesktopSession::waitFor([&] { return camera.waitingGrabs() == 1; });
  camera.cancel();
  const bool waitingAgain =
      DesktopSession::waitFor([&] { return done == 2 && camera.waitingGrabs() == 1; });
  // Letting go lets the held third grab finish with a frame.
  camera.hold(false);
  capture.join();
  QVERIFY(waiting);
  QVERIFY(waitingAgain);
  QCOMPARE(first.error, "the grab was cancelled");
  QCOMPARE(second.error, "the grab was cancelled");
  QCOMPARE(third.error, QString());
  QCOMPARE(third.frame, FakeCamera::Frame());
}

QTEST_GUILESS_MAIN(FakeCameraTest)
#include "test_fake_camera.moc"
