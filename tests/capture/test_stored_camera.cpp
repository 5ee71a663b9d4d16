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
  void aFailedGrabNamesTheCamera_data();
  void aFailedGrabNamesTheCamera();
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

void StoredCameraTest::aFailedGrabNamesTheCamera_data() {
  QTest::addColumn<QString>("camera");
  QTest::addColumn<QString>("named");
  QTest::newRow("a device path") << "/dev/no-such-camera" << "/dev/no-such-camera: ";
  QTest::newRow("a name") << "No Such Cam" << "the camera \"No Such Cam\": ";
  // The password stays out of whatever shows the reason.
  QTest::newRow("an address") << "http://user:secret@127.0.0.1:9/" << "http://127.0.0.1:9/: ";
}

void StoredCameraTest::aFailedGrabNamesTheCamera() {
  QFETCH(QString, camera);
  QFETCH(QString, named);
  TestEnvironment env;
  settings::SaveSetting(Key::Camera, camera);
  StoredCamera stored;
  const Grab grab = stored.grab(Camera::Clock::now(), 20s);
  stored.release();
  QVERIFY(grab.frame.isNull());
  QVERIFY2(grab.error.startsWith(named) && grab.error.size() > named.size(), qPrintable(grab.error));
  QVERIFY(!grab.error.contains("secret"));
}

QTEST_GUILESS_MAIN(StoredCameraTest)
#include "test_stored_camera.moc"
