#include "app/headless.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "app/headless_log.h"
#include "app/run_report.h"
#include "capture/camera.h"
#include "core/user_messages.h"
#include "publish/publisher.h"
#include "schedule/capture_engine.h"
#include "schedule/capture_thread.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop reads the pipe.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void SayLine(const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); }

}  // namespace

int RunHeadless(std::unique_ptr<Camera> camera) {
  HeadlessLog log;
  setUserMessages(&log);
  if (::pipe(signalPipe) != 0) return 1;
  QSocketNotifier stop(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&stop, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  SayLine(StartLine());
  int status = 0;
  {
    // Under systemd the publishing password may come as a credential. The desktop's keyring is
    // the window's: a service runs without a session, and a locked keyring would wait for an
    // unlock nobody sees.
    Publisher::Options publishing;
    publishing.systemdCredentials = true;
    Publisher publisher(publishing);
    QObject::connect(&publisher, &Publisher::told, [&log](const QString& text, const QString& details) {
      log.note(WithDetails(text, details));
    });
    CaptureThread thread(std::move(camera));
    CaptureEngine engine(CaptureActions::of(thread));
    QObject::connect(&thread, &CaptureThread::shotFinished, &engine, &CaptureEngine::shotFinished);
    QObject::connect(&thread, &CaptureThread::shotFinished,
                     [&log](const ShotResult& result) { log.shotEnded(!result.path.isEmpty()); });
    Heartbeat heartbeat(SystemTime, SayLine);
    QObject::connect(&thread, &CaptureThread::shotFinished, &heartbeat, &Heartbeat::shotFinished);
    QObject::connect(&engine, &CaptureEngine::shotWritten, &publisher, &Publisher::publish);
    engine.loadInterval();
    // Running without a window is asking for capture: it is on whatever the switch says.
    engine.restoreSwitch(QStringLiteral("On"));
    status = QCoreApplication::exec();
    engine.setTimerEnabled(false);
    thread.finish();
    // Leaving the scope ends a grab that waits and lets the camera go.
  }
  setUserMessages(nullptr);
  return status;
}
