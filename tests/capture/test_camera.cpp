#include <QtTest>

#include "core/settings.h"
#include "capture/web_cam.h"
#include "capture/camera_testing.h"
#include "support/test_env.h"

using settings::Key;

class CameraTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void grabsFreshFramesFromTheTestPicture();
  void aFailedGrabLeavesTheBufferAsItWas();
  void brokenSourcesFailTheGrab_data();
  void brokenSourcesFailTheGrab();
  void recoversAfterTheCameraStopsMidRun();
  void aGrabAfterStopOpensTheCameraAgain();
  void startReportsADimensionThatDoesNotConvert_data();
  void startReportsADimensionThatDoesNotConvert();
};

void CameraTest::cleanup() {
  StopWebCam();
  SetCameraSourceForTesting({});
  ClearFrameBuffer();
}

void CameraTest::grabsFreshFramesFromTheTestPicture() {
  TestEnvironment env;
  settings::SaveSetting(Key::Camera, "test");
  StartWebCam();
  QCOMPARE(CopyWebCamFrame(), 0);
  const QImage first = TakeFrameBuffer();
  QCOMPARE(first.size(), QSize(640, 480));
  QVERIFY(TakeFrameBuffer().isNull());
  // The drawn time moves on, so a second grab that is not the first frame again differs.
  QCOMPARE(CopyWebCamFrame(), 0);
  const QImage second = TakeFrameBuffer();
  QCOMPARE(second.size(), QSize(640, 480));
  QVERIFY(second != first);
}

void CameraTest::aFailedGrabLeavesTheBufferAsItWas() {
  TestEnvironment env;
  settings::SaveSetting(Key::Camera, "test");
  QCOMPARE(CopyWebCamFrame(), 0);
  StopWebCam();
  settings::SaveSetting(Key::Camera, "/dev/video-none");
  QCOMPARE(CopyWebCamFrame(), 1);
  QCOMPARE(TakeFrameBuffer().size(), QSize(640, 480));
}

void CameraTest::brokenSourcesFailTheGrab_data() {
  QTest::addColumn<QString>("camera");
  QTest::addColumn<QString>("description");
  QTest::newRow("no such device") << "/dev/video-none" << "";
  QTest::newRow("a folder, not a device") << "/tmp" << "";
  QTest::newRow("unknown element") << "" << "nosuchsource-tarnwick";
  QTest::newRow("ends before settling") << "" << "videotestsrc is-live=true num-buffers=2";
  QTest::newRow("never delivers") << "" << "videotestsrc is-live=true num-buffers=0";
}

void CameraTest::brokenSourcesFailTheGrab() {
  QFETCH(QString, camera);
  QFETCH(QString, description);
  TestEnvironment env;
  RecordingMessages messages;
  settings::SaveSetting(Key::Camera, camera);
  SetCameraSourceForTesting(description);
  StartWebCam();
  QCOMPARE(CopyWebCamFrame(), 1);
  QVERIFY(TakeFrameBuffer().isNull());
  QVERIFY(messages.shown.isEmpty());
}

void CameraTest::recoversAfterTheCameraStopsMidRun() {
  TestEnvironment env;
  // Five frames settle the camera; the source then ends after a few more.
  SetCameraSourceForTesting(
      "videotestsrc is-live=true num-buffers=9 ! "
      "capsfilter caps=video/x-raw,width=320,height=240,framerate=30/1");
  QCOMPARE(CopyWebCamFrame(), 0);
  int grabs = 1;
  while (grabs < 10 && CopyWebCamFrame() == 0) ++grabs;
  QVERIFY2(grabs < 10, "the source never stopped");
  ClearFrameBuffer();
  // The next grab builds the pipeline again and the source delivers once more.
  QCOMPARE(CopyWebCamFrame(), 0);
  QCOMPARE(TakeFrameBuffer().size(), QSize(320, 240));
}

void CameraTest::aGrabAfterStopOpensTheCameraAgain() {
  TestEnvironment env;
  settings::SaveSetting(Key::Camera, "test");
  StartWebCam();
  QCOMPARE(CopyWebCamFrame(), 0);
  StopWebCam();
  ClearFrameBuffer();
  QCOMPARE(CopyWebCamFrame(), 0);
  QCOMPARE(TakeFrameBuffer().size(), QSize(640, 480));
}

void CameraTest::startReportsADimensionThatDoesNotConvert_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("description");
  QTest::newRow("numbers") << "240" << "320" << "";
  QTest::newRow("width letters") << "wide" << "320" << "Type mismatch";
  QTest::newRow("height letters") << "240" << "tall" << "Type mismatch";
}

void CameraTest::startReportsADimensionThatDoesNotConvert() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, description);
  TestEnvironment env;
  RecordingMessages messages;
  settings::SaveSetting(Key::Width, width);
  settings::SaveSetting(Key::Height, height);
  StartWebCam();
  if (description.isEmpty()) {
    QVERIFY(messages.shown.isEmpty());
    return;
  }
  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown.first().text,
           description + "\r\nin Brindlemoor11/7/2013.modCam.StartWebCam at line 100\r\r"
                         "Please email screenshot of this message to support@quorvan.example");
}

QTEST_GUILESS_MAIN(CameraTest)
#include "test_camera.moc"
