// A day of shots back to back: the capture thread with the real test camera, shot after
// shot (each opening the camera, taking its frame, writing the file and letting the camera
// go, then publishing it into a local folder under its name and as the latest picture),
// counting what the process holds open. Every 1,000 shots: open descriptors, threads
// and resident memory; at the end the shots lost, the files that are not whole, and the
// growth of each per 1,000 shots after the first 100 (plugins loading, pools filling).
// Usage: soak_bench [SHOTS], 17,280 (a day at 5 s) by default.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "capture/stored_camera.h"
#include "core/jpeg_data.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "cpu_time.h"
#include "publish/publisher.h"
#include "schedule/capture_thread.h"
#include "support/process_resources.h"

namespace {

constexpr int kWarmUpShots = 100;
constexpr int kReportEvery = 1000;

class CountedMessages : public UserMessages {
 public:
  void errorBox(const QString& text, const QString&, const QString& details) override {
    note(WithDetails(text, details));
  }
  void message(const QString& text, Icon, const QString& details) override {
    note(WithDetails(text, details));
  }
  int shown = 0;

 private:
  void note(const QString& text) {
    if (shown++ < 5) std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
};

// A shot file that decodes whole, at the fitted size.
bool GoodShot(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  const QImage picture = QImage::fromData(bytes, "JPEG");
  return IsCompleteJpeg(bytes) && picture.width() == 240 && picture.height() == 180;
}

void Print(int shot, const ProcessResources& now, double cpuMs) {
  std::printf("%8d %12d %8d %12.1f %14.1f\n", shot, now.descriptors, now.threads,
              now.residentBytes / 1048576.0, cpuMs / shot);
  std::fflush(stdout);
}

double PerThousand(double growth, int shots) { return growth * 1000.0 / shots; }

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int shots = argc > 1 ? std::atoi(argv[1]) : 17280;
  if (shots <= kWarmUpShots) {
    std::fprintf(stderr, "usage: soak_bench [SHOTS > %d]\n", kWarmUpShots);
    return 2;
  }
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  QTemporaryDir shotsFolder;
  settings::SaveSetting(settings::Key::Path, shotsFolder.path());
  settings::SaveSetting(settings::Key::Camera, QStringLiteral("test"));
  QTemporaryDir published;
  settings::SaveSetting(settings::Key::PublishTo, QUrl::fromLocalFile(published.path() + '/').toString());
  settings::SaveSetting(settings::Key::PublishWhat, QStringLiteral("Both"));
  CountedMessages messages;
  setUserMessages(&messages);

  int lost = 0;
  int bad = 0;
  ProcessResources warm;
  ProcessResources end;
  {
    CaptureThread thread(std::make_unique<StoredCamera>());
    Publisher::Options publishing;
    publishing.journal = home.filePath("publish-queue");
    Publisher publisher(publishing);
    QEventLoop loop;
    ShotResult last;
    QObject::connect(&thread, &CaptureThread::shotFinished, [&](const ShotResult& result) {
      last = result;
      loop.quit();
    });
    // Both the shot and the latest picture are out once nothing waits; a failure counts as a bad file.
    QObject::connect(&publisher, &Publisher::stateChanged, [&](const PublishState& state) {
      if (state.waiting == 0 || !state.failure.isEmpty()) loop.quit();
    });
    QObject::connect(&publisher, &Publisher::told, [&](const QString& text, const QString& details) {
      messages.errorBox(text, {}, details);
    });
    std::printf("Soak: %d shots of the test camera back to back (640x480 fitted into 240x320), each published\n",
                shots);
    std::printf("%8s %12s %8s %12s %14s\n", "shots", "descriptors", "threads", "resident MB",
                "CPU ms a shot");
    const double cpuStart = CpuMs();
    for (int shot = 1; shot <= shots; ++shot) {
      thread.warmUp();
      thread.shoot(Camera::Clock::now());
      loop.exec();
      if (last.path.isEmpty()) {
        ++lost;
      } else {
        if (!GoodShot(last.path)) ++bad;
        publisher.publish(last.path, QDateTime::currentDateTime());
        loop.exec();
        const QString copy = published.filePath(QFileInfo(last.path).fileName());
        if (!GoodShot(copy) || !GoodShot(published.filePath("latest.jpg"))) ++bad;
        QFile::remove(copy);
        QFile::remove(last.path);
      }
      if (shot == kWarmUpShots) warm = ProcessResources::now();
      if (shot % kReportEvery == 0 || shot == shots) {
        end = ProcessResources::now();
        Print(shot, end, CpuMs() - cpuStart);
      }
    }
  }
  const int measured = shots - kWarmUpShots;
  std::printf("lost shots: %d, bad files: %d, messages: %d\n", lost, bad, messages.shown);
  std::printf("growth per 1,000 shots after the first %d: descriptors %+.2f, threads %+.2f, "
              "resident memory %+.2f MB\n",
              kWarmUpShots, PerThousand(end.descriptors - warm.descriptors, measured),
              PerThousand(end.threads - warm.threads, measured),
              PerThousand((end.residentBytes - warm.residentBytes) / 1048576.0, measured));
  setUserMessages(nullptr);
  return lost == 0 && bad == 0 ? 0 : 1;
}
