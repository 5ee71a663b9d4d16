// How long the window's event loop stalls over whole capture cycles (a shot every 5
// seconds), for cameras that behave well and badly: the lateness of a 10 ms timer. Each
// camera runs twice in one run: the capture thread as the program has it, and every camera
// call on the window's thread, as the program did before.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "capture/gst_camera.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "output/save_all.h"
#include "schedule/capture_engine.h"
#include "schedule/capture_thread.h"
#include "support/mjpeg_server.h"

using namespace std::chrono_literals;

namespace {

constexpr int kCycles = 2;

class CountedMessages : public UserMessages {
 public:
  void errorBox(const QString&, const QString&, const QString&) override { ++shown; }
  void message(const QString&, Icon, const QString&) override { ++shown; }
  int shown = 0;
};

// Runs the event loop while capture goes through kCycles shots; the longest lateness of a
// 10 ms timer, in ms.
double LongestStall(CaptureEngine& engine, const int& shotsFinished) {
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(10);
  QElapsedTimer since;
  double longest = 0;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(since.nsecsElapsed()) / 1e6 - 10.0);
    since.restart();
  });
  QEventLoop loop;
  QTimer done;
  QObject::connect(&done, &QTimer::timeout, [&] {
    if (shotsFinished >= kCycles) loop.quit();
  });
  engine.loadInterval();
  engine.restoreSwitch(QStringLiteral("On"));
  since.start();
  probe.start();
  done.start(50);
  QTimer::singleShot(60s, &loop, &QEventLoop::quit);
  loop.exec();
  engine.toggleCapture();
  return longest;
}

double OnTheCaptureThread(std::unique_ptr<Camera> camera) {
  int finished = 0;
  CaptureThread thread(std::move(camera));
  CaptureEngine engine(CaptureActions::of(thread));
  QObject::connect(&thread, &CaptureThread::shotFinished, &engine, &CaptureEngine::shotFinished);
  QObject::connect(&thread, &CaptureThread::shotFinished, [&] { ++finished; });
  return LongestStall(engine, finished);
}

// Every wait on the window's thread: a pre-shot grab that opens the camera and waits for a
// frame, and the shot itself.
double OnTheWindowThread(std::unique_ptr<Camera> camera) {
  int finished = 0;
  CaptureEngine* running = nullptr;
  CaptureEngine engine(
      {[] {},
       [&] {
         if (camera->grab(Camera::Clock::now(), 2s).frame.isNull()) camera->release();
       },
       [&](Camera::Clock::time_point due) {
         SaveAll(*camera, ShotOptionsFromSettings(), due);
         ++finished;
         QTimer::singleShot(0, running, [&] { running->shotFinished({}); });
       },
       [&] { camera->release(); }});
  running = &engine;
  return LongestStall(engine, finished);
}

struct Scenario {
  const char* name;
  std::function<std::unique_ptr<Camera>()> camera;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  QTemporaryDir shots;
  settings::SaveSetting(settings::Key::Path, shots.path());
  settings::SaveSetting(settings::Key::OftenIndex, QStringLiteral("1"));
  CountedMessages messages;
  setUserMessages(&messages);

  MjpegServer::Options slowOptions;
  slowOptions.firstFrameDelay = 4s;
  slowOptions.lifetime = 600s;
  MjpegServer slow(slowOptions);
  MjpegServer::Options silentOptions;
  silentOptions.silent = true;
  silentOptions.lifetime = 600s;
  MjpegServer silent(silentOptions);

  const Scenario scenarios[] = {
      {"healthy test camera", [] { return std::make_unique<GstCamera>(QStringLiteral("test")); }},
      {"first frame after 4 s", [&] { return std::make_unique<GstCamera>(slow.url()); }},
      {"opens, never sends", [&] { return std::make_unique<GstCamera>(silent.url()); }},
      {"fails at once", [] { return std::make_unique<GstCamera>(QStringLiteral("/dev/video-none")); }},
  };
  std::printf("Longest stall of the window's event loop over %d capture cycles at 5 s (ms)\n", kCycles);
  std::printf("  %-24s %14s %14s\n", "camera", "capture thread", "window thread");
  for (const Scenario& scenario : scenarios) {
    const double threaded = OnTheCaptureThread(scenario.camera());
    const double before = OnTheWindowThread(scenario.camera());
    std::printf("  %-24s %14.1f %14.1f\n", scenario.name, threaded, before);
    std::fflush(stdout);
  }
  setUserMessages(nullptr);
  return 0;
}
