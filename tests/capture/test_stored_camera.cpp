#include <QtTest>

#include "capture/stored_camera.h"
#include "core/settings.h"
#include "support/test_env.h"

using namespace std::chrono_literals;
using settings::Key;

// The camera of the stored choice: a choice made while the program runs applies from the
// next grab, without a restart.
class StoredCameraTest : public QObject {
  Q_OBJECT

 private slots:
  void aChangedChoiceAppliesAtTheNextGrab();
};

void StoredCameraTest::aChangedChoiceAppliesAtTheNextGrab() {
  TestEnvironment env;
  settings::SaveSetting(Key::Camera, "test");
  StoredCamera camera;
  const Grab first = camera.grab(Camera::Clock::now(), 20s);
  QCOMPARE(first.error, QString());
  QCOMPARE(first.frame.size(), QSize(640, 480));

  settings::SaveSetting(Key::Camera, "/dev/no-such-camera");
  const Grab missing = camera.grab(Camera::Clock::now(), 20s);
  QVERIFY(missing.frame.isNull());
  QVERIFY(!missing.error.isEmpty());

  settings::SaveSetting(Key::Camera, "test");
  QCOMPARE(camera.warmUp(), QString());
  const Grab back = camera.grab(Camera::Clock::now(), 20s);
  QCOMPARE(back.error, QString());
  QCOMPARE(back.frame.size(), QSize(640, 480));
  camera.release();
}

QTEST_GUILESS_MAIN(StoredCameraTest)
#include "test_stored_camera.moc"
