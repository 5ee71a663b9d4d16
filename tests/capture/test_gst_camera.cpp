#include <QtTest>

#include <gst/gst.h>

#include <atomic>
#include <thread>

#include "capture/gst_camera.h"
#include "core/settings.h"
#include "support/desktop_session.h"
#include "support/fake_devices.h"
#include "support/mjpeg_server.h"
#include "support/test_env.h"

using namespace std::chrono_literals;
using Clock = Camera::Clock;

namespace {

// A live source of one colour with these caps, as a launch description; `then` follows it.
QString SolidSource(const QColor& colour, const QString& caps, const QString& then = {}) {
  return QStringLiteral("videotestsrc is-live=true pattern=solid-color foreground-color=0x%1 ! "
                        "capsfilter caps=\"%2\"%3")
      .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
      .arg(caps, then.isEmpty() ? QString() : " ! " + then);
}

bool Near(const QColor& actual, const QColor& expected, int tolerance) {
  return qAbs(actual.red() - expected.red()) <= tolerance &&
         qAbs(actual.green() - expected.green()) <= tolerance &&
         qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QColor Centre(const QImage& frame) {
  return frame.pixelColor(frame.width() / 2, frame.height() / 2);
}

// Writes a short motion-JPEG video with sound, as a camera's recording would be.
bool WriteVideo(const QString& path, const QColor& colour) {
  const QString launch =
      QStringLiteral("videotestsrc num-buffers=150 pattern=solid-color foreground-color=0x%1 ! "
                     "video/x-raw,format=RGB,width=320,height=240,framerate=30/1 ! jpegenc ! "
                     "avimux name=mux ! filesink location=\"%2\" audiotestsrc num-buffers=40 ! "
                     "audio/x-raw,rate=8000,channels=1 ! mux.")
          .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
          .arg(path);
  GstElement* pipeline = gst_parse_launch(launch.toUtf8().constData(), nullptr);
  if (!pipeline) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool written = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return written;
}

}  // namespace

class GstCameraTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void framesKeepTheSourcesColour_data();
  void framesKeepTheSourcesColour();
  void aVeryLargeFrameIsTaken_data();
  void aVeryLargeFrameIsTaken();
  void aCutOffFrameIsNoPicture();
  void aSlowCameraGivesItsFrameWithoutARestart();
  void aSilentCameraFailsEachGrab();
  void aStreamThatEndsFailsTheWaitingGrab();
  void aCameraThatFailsMidStreamResumes();
  void testPicturesTakenAtDifferentTimesDiffer();
  void cancelHoldsUntilTheCameraIsLetGo();
  void theFirstCameraOrTheOneNamed_data();
  void theFirstCameraOrTheOneNamed();
  void aMissingCameraFailsWithoutFallingBack_data();
  void aMissingCameraFailsWithoutFallingBack();
  void theModeFollowsTheDimension_data();
  void theModeFollowsTheDimension();
  void aVideoFilePlaysAsACamera();
  void aRepeatedFailureIsLoggedOnce();

 private:
  TestEnvironment env_;
};

void GstCameraTest::initTestCase() { SetFakeDevices({}); }

void GstCameraTest::init() {
  SetFakeDevices({});
  settings::SaveSetting(settings::Key::Width, "640");
  settings::SaveSetting(settings::Key::Height, "480");
}

void GstCameraTest::framesKeepTheSourcesColour_data() {
  QTest::addColumn<QString>("launch");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<int>("tolerance");
  const QColor orange(255, 128, 0);
  const QColor teal(0, 128, 128);
  const QColor violet(128, 64, 192);
  QTest::newRow("YUY2") << SolidSource(orange, "video/x-raw,format=YUY2,width=320,height=240")
                        << QSize(320, 240) << orange << 6;
  QTest::newRow("I420") << SolidSource(teal, "video/x-raw,format=I420,width=640,height=480")
                        << QSize(640, 480) << teal << 6;
  // Rows of 322 RGB pixels are padded to a multiple of four bytes.
  QTest::newRow("NV12, odd row length")
      << SolidSource(violet, "video/x-raw,format=NV12,width=322,height=242") << QSize(322, 242)
      << violet << 6;
  // Larger than the shot (fitted into 640x480): decoded straight to the fitted size.
  QTest::newRow("motion JPEG")
      << SolidSource(orange, "video/x-raw,format=RGB,width=1280,height=720", "jpegenc")
      << QSize(640, 360) << orange << 10;
  QTest::newRow("motion JPEG that fits")
      << SolidSource(teal, "video/x-raw,format=RGB,width=200,height=150", "jpegenc")
      << QSize(200, 150) << teal << 10;
}

void GstCameraTest::framesKeepTheSourcesColour() {
  QFETCH(QString, launch);
  QFETCH(QSize, size);
  QFETCH(QColor, colour);
  QFETCH(int, tolerance);
  const std::unique_ptr<GstCamera> camera = GstCamera::FromLaunch(launch);
  const Grab grab = camera->grab(Clock::now(), 20s);
  QCOMPARE(grab.error, QString());
  QCOMPARE(grab.frame.size(), size);
  QVERIFY2(Near(Centre(grab.frame), colour, tolerance), qPrintable(Centre(grab.frame).name()));
}

void GstCameraTest::aVeryLargeFrameIsTaken_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QSize>("size");
  QTest::newRow("fitted while decoded") << "640" << QSize(640, 480);
  // A width that is not a number fits nothing: the whole picture, over Qt's usual limit.
  QTest::newRow("whole") << "wide" << QSize(8000, 6000);
}

void GstCameraTest::aVeryLargeFrameIsTaken() {
  QFETCH(QString, width);
  QFETCH(QSize, size);
  settings::SaveSetting(settings::Key::Width, width);
  const QColor teal(0, 128, 128);
  const std::unique_ptr<GstCamera> camera = GstCamera::FromLaunch(SolidSource(
      teal, "video/x-raw,format=RGB,width=8000,height=6000,framerate=10/1", "jpegenc"));
  const Grab grab = camera->grab(Clock::now(), 60s);
  QCOMPARE(grab.error, QString());
  QCOMPARE(grab.frame.size(), size);
  QVERIFY2(Near(Centre(grab.frame), teal, 10), qPrintable(Centre(grab.frame).name()));
}

void GstCameraTest::aCutOffFrameIsNoPicture() {
  MjpegServer::Options options;
  options.cutPictures = true;
  MjpegServer server(options);
  GstCamera camera(server.url());
  const Grab grab = camera.grab(Clock::now(), 20s);
  QVERIFY(grab.frame.isNull());
  QCOMPARE(grab.error, "the camera sent a picture that cannot be read");
}

void GstCameraTest::aSlowCameraGivesItsFrameWithoutARestart() {
  MjpegServer::Options options;
  options.firstFrameDelay = 4s;
  MjpegServer server(options);
  GstCamera camera(server.url());
  const Grab early = camera.grab(Clock::now(), 500ms);
  QVERIFY(early.frame.isNull());
  QCOMPARE(early.error, "no picture came in time");
  const Grab later = camera.grab(Clock::now(), 20s);
  QCOMPARE(later.error, QString());
  QCOMPARE(later.frame.size(), QSize(320, 240));
  QCOMPARE(server.connections(), 1);
}

void GstCameraTest::aSilentCameraFailsEachGrab() {
  MjpegServer::Options options;
  options.silent = true;
  MjpegServer server(options);
  GstCamera camera(server.url());
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Grab grab = camera.grab(Clock::now(), 700ms);
    QVERIFY(grab.frame.isNull());
    QCOMPARE(grab.error, "no picture came in time");
  }
  // Both grabs waited on the one stream.
  QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 1, 20000);
}

void GstCameraTest::aStreamThatEndsFailsTheWaitingGrab() {
  // Three pictures do not settle the camera; the grab learns of the end at once.
  MjpegServer::Options options;
  options.framesPerConnection = 3;
  MjpegServer server(options);
  GstCamera camera(server.url());
  const Grab grab = camera.grab(Clock::now(), 100s);
  QVERIFY(grab.frame.isNull());
  QCOMPARE(grab.error, "the camera stopped sending pictures");
}

void GstCameraTest::aCameraThatFailsMidStreamResumes() {
  MjpegServer::Options options;
  options.framesPerConnection = 20;
  options.endingConnections = 1;
  MjpegServer server(options);
  GstCamera camera(server.url());
  QCOMPARE(camera.grab(Clock::now(), 20s).error, QString());
  QTRY_COMPARE_WITH_TIMEOUT(server.endedConnections(), 1, 20000);
  const Grab grab = camera.grab(Clock::now(), 20s);
  QCOMPARE(grab.error, QString());
  QCOMPARE(grab.frame.size(), QSize(320, 240));
  QCOMPARE(server.connections(), 2);
}

void GstCameraTest::testPicturesTakenAtDifferentTimesDiffer() {
  GstCamera camera("test");
  const Grab first = camera.grab(Clock::now(), 20s);
  camera.release();
  QCOMPARE(first.error, QString());
  QCOMPARE(first.frame.size(), QSize(640, 480));
  const Grab second = camera.grab(Clock::now(), 20s);
  camera.release();
  QCOMPARE(second.error, QString());
  QVERIFY(second.frame != first.frame);
}

void GstCameraTest::cancelHoldsUntilTheCameraIsLetGo() {
  MjpegServer::Options options;
  options.silent = true;
  MjpegServer server(options);
  GstCamera camera(server.url());
  std::atomic<bool> done = false;
  Grab cancelled;
  std::thread capture([&] {
    cancelled = camera.grab(Clock::now(), 10min);
    done = true;
  });
  // Whether the cancel comes before or while the grab waits, the grab ends at once.
  camera.cancel();
  const bool ended = DesktopSession::waitFor([&] { return done.load(); });
  capture.join();
  QVERIFY(ended);
  QCOMPARE(cancelled.error, "the grab was cancelled");

  // A cancel with no grab waiting ends the next grabs too, until the camera is let go.
  const std::unique_ptr<GstCamera> working =
      GstCamera::FromLaunch("videotestsrc is-live=true");
  working->cancel();
  QCOMPARE(working->warmUp(), "the grab was cancelled");
  QCOMPARE(working->grab(Clock::now(), 20s).error, "the grab was cancelled");
  working->release();
  QCOMPARE(working->grab(Clock::now(), 20s).error, QString());
}

void GstCameraTest::theFirstCameraOrTheOneNamed_data() {
  QTest::addColumn<QString>("camera");
  QTest::addColumn<QColor>("colour");
  QTest::newRow("first") << "" << QColor(Qt::red);
  QTest::newRow("by name") << "Window Cam" << QColor(Qt::blue);
}

void GstCameraTest::theFirstCameraOrTheOneNamed() {
  QFETCH(QString, camera);
  QFETCH(QColor, colour);
  const QString raw = QStringLiteral("video/x-raw,width=320,height=240,framerate=30/1");
  SetFakeDevices({{"Desk Cam", raw, SolidSource(Qt::red, "video/x-raw"), ""},
                  {"Window Cam", raw, SolidSource(Qt::blue, "video/x-raw"), ""}});
  GstCamera named(camera);
  const Grab grab = named.grab(Clock::now(), 20s);
  QCOMPARE(grab.error, QString());
  QVERIFY(Near(Centre(grab.frame), colour, 6));
}

void GstCameraTest::aMissingCameraFailsWithoutFallingBack_data() {
  QTest::addColumn<QString>("camera");
  QTest::addColumn<QString>("reason");
  QTest::newRow("a name not listed")
      << "Garden Cam" << "the camera \"Garden Cam\" is not connected";
  QTest::newRow("a device path")
      << "/dev/video-none" << "Cannot identify device '/dev/video-none'.";
  QTest::newRow("a folder, not a device") << "/dev/" << "This isn't a device '/dev/'.";
}

void GstCameraTest::aMissingCameraFailsWithoutFallingBack() {
  QFETCH(QString, camera);
  QFETCH(QString, reason);
  // A camera that works is there: the missing one must not be replaced by it.
  SetFakeDevices({{"Desk Cam", "video/x-raw,width=320,height=240,framerate=30/1",
                   "videotestsrc is-live=true", ""}});
  GstCamera missing(camera);
  QCOMPARE(missing.warmUp(), reason);
  const Grab grab = missing.grab(Clock::now(), 2s);
  QVERIFY(grab.frame.isNull());
  QCOMPARE(grab.error, reason);
}

void GstCameraTest::theModeFollowsTheDimension_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("modes");
  QTest::addColumn<QString>("launch");
  QTest::addColumn<QSize>("expected");
  const QString raw =
      QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1; "
                     "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1; "
                     "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1");
  const QString source = QStringLiteral("videotestsrc is-live=true");
  QTest::newRow("default 320x240 preset") << "240" << "320" << raw << source << QSize(320, 240);
  QTest::newRow("640x480") << "640" << "480" << raw << source << QSize(640, 480);
  QTest::newRow("not a number: the largest")
      << "wide" << "320" << raw << source << QSize(1280, 720);
  // The device gives raw pictures too slowly at this size, so it is asked for JPEG.
  QTest::newRow("JPEG when raw is slow")
      << "1280" << "720"
      << "video/x-raw,format=YUY2,width=1280,height=720,framerate=5/1; "
         "image/jpeg,width=1280,height=720,framerate=30/1"
      << "videotestsrc is-live=true ! jpegenc" << QSize(1280, 720);
}

void GstCameraTest::theModeFollowsTheDimension() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, modes);
  QFETCH(QString, launch);
  QFETCH(QSize, expected);
  settings::SaveSetting(settings::Key::Width, width);
  settings::SaveSetting(settings::Key::Height, height);
  SetFakeDevices({{"Desk Cam", modes, launch, ""}});
  GstCamera camera("");
  const Grab grab = camera.grab(Clock::now(), 20s);
  QCOMPARE(grab.error, QString());
  QCOMPARE(grab.frame.size(), expected);
}

void GstCameraTest::aVideoFilePlaysAsACamera() {
  const QString video = env_.root() + "/garden film.avi";
  QVERIFY(WriteVideo(video, Qt::green));
  GstCamera camera(QUrl::fromLocalFile(video).toString(QUrl::FullyEncoded));
  const Grab first = camera.grab(Clock::now(), 20s);
  QCOMPARE(first.error, QString());
  QCOMPARE(first.frame.size(), QSize(320, 240));
  QVERIFY(Near(Centre(first.frame), Qt::green, 10));
  // Played at its own pace, the five-second video is still running half a second on.
  const Grab later = camera.grab(Clock::now() + 500ms, 20s);
  QCOMPARE(later.error, QString());
}

void GstCameraTest::aRepeatedFailureIsLoggedOnce() {
  auto server = std::make_unique<MjpegServer>(MjpegServer::Options{.silent = true});
  GstCamera camera(server->url());
  QTest::ignoreMessage(QtWarningMsg,
                       "Tarnwick: the camera gave no picture: no picture came in time");
  QTest::failOnWarning(QRegularExpression("."));
  for (int attempt = 0; attempt < 3; ++attempt) {
    QCOMPARE(camera.grab(Clock::now(), 300ms).error, "no picture came in time");
  }
  // The same outage with another reason: the camera is gone now.
  server.reset();
  camera.release();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Grab grab = camera.grab(Clock::now(), 20s);
    QVERIFY(grab.frame.isNull());
    QVERIFY(grab.error != "no picture came in time");
  }
}

QTEST_GUILESS_MAIN(GstCameraTest)
#include "test_gst_camera.moc"
