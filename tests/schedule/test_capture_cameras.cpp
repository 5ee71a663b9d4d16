#include <QDir>
#include <QImageReader>
#include <QtTest>

#include "capture/gst_camera.h"
#include "core/settings.h"
#include "schedule/capture_engine.h"
#include "schedule/capture_thread.h"
#include "support/mjpeg_server.h"
#include "support/test_env.h"

using namespace std::chrono_literals;
using settings::Key;

// Capture at the 5-second interval, the engine on its real timer and the shots on the
// capture thread, from a network camera on 127.0.0.1 that behaves as real ones do.
class Capture {
 public:
  Capture(const QString& url, const QString& folder) {
    settings::SaveSetting(Key::OftenIndex, "1");
    settings::SaveSetting(Key::Path, folder);
    thread = std::make_unique<CaptureThread>(std::make_unique<GstCamera>(url));
    engine = std::make_unique<CaptureEngine>(CaptureActions::of(*thread));
    QObject::connect(thread.get(), &CaptureThread::shotFinished, engine.get(), &CaptureEngine::shotFinished);
    QObject::connect(thread.get(), &CaptureThread::shotFinished, [this](const ShotResult&) { ++finished; });
    engine->loadInterval();
    engine->restoreSwitch("On");
  }

  int finished = 0;
  std::unique_ptr<CaptureThread> thread;
  std::unique_ptr<CaptureEngine> engine;
};

class CaptureCamerasTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void aSlowCameraGivesItsShot();
  void aSilentCameraReportsEachShotOnce();
  void aCameraThatRecoversResumesCapture();

 private:
  QStringList shots() const { return QDir(folder_).entryList({"SS *.JPG"}, QDir::Files); }
  QStringList reports() const {
    QStringList texts;
    for (const auto& shown : messages_->shown) texts << shown.text;
    return texts;
  }

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<RecordingMessages> messages_;
  QString folder_;
};

void CaptureCamerasTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
  folder_ = env_->root() + "/shots";
  QVERIFY(QDir().mkpath(folder_));
}

void CaptureCamerasTest::cleanup() {
  messages_.reset();
  env_.reset();
}

// Its first picture comes four seconds after it is opened: the pre-shot grabs open it early
// enough, and the shot waits for the picture without giving up on the stream.
void CaptureCamerasTest::aSlowCameraGivesItsShot() {
  MjpegServer::Options options;
  options.firstFrameDelay = 4s;
  MjpegServer server(options);
  Capture capture(server.url(), folder_);
  QVERIFY(QTest::qWaitFor([&] { return !shots().isEmpty(); }, 60000));
  QCOMPARE(QImageReader(folder_ + "/" + shots().first()).size(), QSize(240, 180));
  QCOMPARE(reports(), QStringList());
}

// It opens and never sends a picture: each shot that is taken says so once; shots that
// fall due while one still waits are stood in for, so there is never a second at once.
void CaptureCamerasTest::aSilentCameraReportsEachShotOnce() {
  MjpegServer::Options options;
  options.silent = true;
  MjpegServer server(options);
  Capture capture(server.url(), folder_);
  QVERIFY(QTest::qWaitFor([&] { return capture.finished >= 2; }, 90000));
  QTRY_COMPARE_WITH_TIMEOUT(messages_->shown.size(), capture.finished, 10000);
  QCOMPARE(reports(), QStringList(capture.finished, "Error taking screenshot."));
  QVERIFY(shots().isEmpty());
}

// A camera that fails mid-stream for a while: throughout the first cycle each opening (two
// pre-shot grabs, the shot) ends after a few pictures, too few to settle; later openings
// work. One report for the failed shot, then shots again without anyone's help.
void CaptureCamerasTest::aCameraThatRecoversResumesCapture() {
  MjpegServer::Options options;
  options.framesPerConnection = 3;
  options.endingConnections = 3;
  MjpegServer server(options);
  Capture capture(server.url(), folder_);
  QVERIFY(QTest::qWaitFor([&] { return shots().size() >= 2; }, 90000));
  QCOMPARE(reports(), QStringList({"Error taking screenshot."}));
}

QTEST_GUILESS_MAIN(CaptureCamerasTest)
#include "test_capture_cameras.moc"
