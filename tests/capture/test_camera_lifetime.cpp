#include <QtTest>

#include <functional>
#include <memory>

#include "capture/gst_camera.h"
#include "core/settings.h"
#include "support/desktop_session.h"
#include "support/mjpeg_server.h"
#include "support/process_resources.h"
#include "support/test_env.h"

using namespace std::chrono_literals;
using Clock = Camera::Clock;

namespace {

// Libraries keep some memory for reuse; a pipeline left alive per shot costs far more.
constexpr qint64 kMemoryNoise = 6 * 1024 * 1024;
// Plugins are loaded and thread pools filled by the first openings.
constexpr int kWarmUpShots = 20;

}  // namespace

// A program that runs for weeks opens the camera before every shot and lets it go after:
// whatever an opening takes (pipeline, bus, threads, sockets, samples) must all come back.
class CameraLifetimeTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void openingsLeaveNothingBehind_data();
  void openingsLeaveNothingBehind();

 private:
  TestEnvironment env_;
};

void CameraLifetimeTest::init() {
  settings::SaveSetting(settings::Key::Width, "240");
  settings::SaveSetting(settings::Key::Height, "320");
}

void CameraLifetimeTest::openingsLeaveNothingBehind_data() {
  QTest::addColumn<bool>("networkCamera");
  QTest::addColumn<int>("shots");
  QTest::addColumn<bool>("expectPicture");
  QTest::newRow("test picture") << false << 300 << true;
  // Each connection ends after one picture: every grab fails at once, and the next one
  // connects afresh.
  QTest::newRow("network camera failing at once") << true << 300 << false;
}

void CameraLifetimeTest::openingsLeaveNothingBehind() {
  QFETCH(bool, networkCamera);
  QFETCH(int, shots);
  QFETCH(bool, expectPicture);
  MjpegServer::Options options;
  options.framesPerConnection = 1;
  MjpegServer server(options);
  GstCamera camera(networkCamera ? server.url() : QStringLiteral("test"));
  int failures = 0;
  const auto shoot = [&](int count) {
    for (int shot = 0; shot < count; ++shot) {
      camera.warmUp();
      const Grab grab = camera.grab(Clock::now(), 20s);
      camera.release();
      if (grab.frame.isNull() == expectPicture) ++failures;
    }
  };
  if (networkCamera) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave no picture"));
  shoot(kWarmUpShots);
  const ProcessResources before = ProcessResources::now();
  shoot(shots);
  // A library's idle threads may take a moment to end; nothing that leaks ever does.
  ProcessResources after;
  DesktopSession::waitFor([&] {
    after = ProcessResources::now();
    return after.descriptors <= before.descriptors && after.threads <= before.threads;
  });
  QCOMPARE(failures, 0);
  QVERIFY2(after.descriptors <= before.descriptors,
           qPrintable(QString("descriptors %1 -> %2").arg(before.descriptors).arg(after.descriptors)));
  QVERIFY2(after.threads <= before.threads,
           qPrintable(QString("threads %1 -> %2").arg(before.threads).arg(after.threads)));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers keep what is freed in quarantine or in shadow memory, so resident memory
  // tells nothing there; the leak checker weighs what stays at the end instead.
  return;
#endif
  QVERIFY2(after.residentBytes - before.residentBytes < kMemoryNoise,
           qPrintable(QString("resident memory %1 -> %2 bytes")
                          .arg(before.residentBytes)
                          .arg(after.residentBytes)));
}

QTEST_GUILESS_MAIN(CameraLifetimeTest)
#include "test_camera_lifetime.moc"
