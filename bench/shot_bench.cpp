// One shot (grab from a streaming test source, fit, encode, write, rename) timed at two
// frame sizes, beside the same picture made by gst-launch-1.0 and ffmpeg in one process
// run each. Prints wall time and CPU time per shot and the ratios.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

#include "core/user_messages.h"
#include "capture/gst_camera.h"
#include "capture/fitting.h"
#include "output/save_all.h"
#include "output/shot_encoding.h"
#include "cpu_time.h"

namespace {

constexpr int kShots = 30;
constexpr int kToolRuns = 10;

class PrintedMessages : public UserMessages {
 public:
  void errorBox(const QString& text, const QString& extraLines, const QString& details) override {
    Print(WithDetails(text + extraLines, details));
  }
  void message(const QString& text, Icon, const QString& details) override {
    Print(WithDetails(text, details));
  }
  int shown = 0;

 private:
  void Print(const QString& text) {
    ++shown;
    std::fprintf(stderr, "box: %s\n", qPrintable(text));
  }
};

struct Figures {
  double wallMs = 0;
  double cpuMs = 0;
};

// Runs `work` `times` times; per-run wall and CPU (of this process, or of its children).
template <typename Work>
Figures Measure(int times, int who, Work work) {
  QElapsedTimer clock;
  const double cpuBefore = CpuMs(who);
  clock.start();
  for (int i = 0; i < times; ++i) work();
  return {clock.nsecsElapsed() / 1e6 / times, (CpuMs(who) - cpuBefore) / times};
}

bool RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
         tool.exitCode() == 0;
}

void PrintRow(const char* what, const Figures& figures, const Figures& ours) {
  std::printf("  %-34s %9.2f ms %9.2f ms   ours/this wall %5.2f  cpu %5.2f\n", what,
              figures.wallMs, figures.cpuMs, ours.wallMs / figures.wallMs,
              ours.cpuMs / figures.cpuMs);
}

// The camera as a shot meets it after its pre-shot grabs: already streaming. Letting it go
// after each shot is left out, so that every measured shot finds it warm.
class StreamingCamera : public Camera {
 public:
  explicit StreamingCamera(Camera& camera) : camera_(camera) {}
  QString warmUp() override { return camera_.warmUp(); }
  Grab grab(Clock::time_point due, std::chrono::milliseconds wait) override { return camera_.grab(due, wait); }
  void release() override {}
  void cancel() override { camera_.cancel(); }

 private:
  Camera& camera_;
};

void BenchSize(int width, int height, const QString& folder, PrintedMessages& messages) {
  const std::unique_ptr<GstCamera> source = GstCamera::FromLaunch(
      QStringLiteral("videotestsrc is-live=true horizontal-speed=4 ! capsfilter "
                     "caps=video/x-raw,width=%1,height=%2,framerate=30/1")
          .arg(width)
          .arg(height));
  StreamingCamera camera(*source);
  // Open and settle once: the shots below grab from a camera that is already streaming.
  const Grab first = camera.grab(Camera::Clock::now(), kShotFrameWait);
  if (first.frame.isNull()) {
    std::fprintf(stderr, "the test source gave no picture: %s\n", qPrintable(first.error));
    return;
  }
  const QImage frame = first.frame;
  const QSize fitted = FittedSize(frame.size(), 240, 320);
  const ShotOptions options{folder, true, 85, "240", "320", {}};
  const int boxesBefore = messages.shown;

  const Figures shot = Measure(kShots, RUSAGE_SELF, [&] { SaveAll(camera, options); });
  const Figures grab = Measure(kShots, RUSAGE_SELF, [&] { camera.grab(Camera::Clock::now(), kShotFrameWait); });
  QImage small;
  const Figures fit = Measure(kShots, RUSAGE_SELF, [&] { small = ResizeImage(frame, 240, 320); });
  int serial = 0;
  const Figures write = Measure(kShots, RUSAGE_SELF, [&] {
    SaveJpegFile(small, folder + QStringLiteral("/encode-%1-%2.JPG").arg(width).arg(++serial),
                 85);
  });
  source->release();

  const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
  const QString scaled = QStringLiteral("%1x%2").arg(fitted.width()).arg(fitted.height());
  int run = 0;
  const Figures gst = Measure(kToolRuns, RUSAGE_CHILDREN, [&] {
    RunTool(QStringLiteral("gst-launch-1.0"),
            QStringLiteral("-q videotestsrc num-buffers=1 ! video/x-raw,width=%1,height=%2 ! "
                           "videoconvert ! videoscale ! video/x-raw,width=%3,height=%4 ! "
                           "jpegenc quality=85 ! filesink location=%5/gst-%6.jpg")
                .arg(width).arg(height).arg(fitted.width()).arg(fitted.height())
                .arg(folder).arg(width * 1000 + ++run)
                .split(QLatin1Char(' ')));
  });
  const Figures ffmpeg = Measure(kToolRuns, RUSAGE_CHILDREN, [&] {
    RunTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=30",
             "-frames:v", "1", "-vf", "scale=" + scaled.section('x', 0, 0) + ":" +
                                          scaled.section('x', 1, 1),
             "-q:v", "4", folder + QStringLiteral("/ffmpeg-%1-%2.jpg").arg(width).arg(++run)});
  });

  std::printf("\n%s frame -> %s JPEG, %d shots (tools: %d runs)\n", qPrintable(size),
              qPrintable(scaled), kShots, kToolRuns);
  std::printf("  %-34s %12s %12s\n", "", "wall/shot", "cpu/shot");
  std::printf("  %-34s %9.2f ms %9.2f ms\n", "SaveAll (one whole shot)", shot.wallMs, shot.cpuMs);
  std::printf("  %-34s %9.2f ms %9.2f ms\n", "  grab a fresh frame", grab.wallMs, grab.cpuMs);
  std::printf("  %-34s %9.2f ms %9.2f ms\n", "  fit", fit.wallMs, fit.cpuMs);
  std::printf("  %-34s %9.2f ms %9.2f ms\n", "  encode, write, rename", write.wallMs,
              write.cpuMs);
  PrintRow("gst-launch-1.0 (start to file)", gst, shot);
  PrintRow("ffmpeg (start to file)", ffmpeg, shot);
  if (messages.shown != boxesBefore) std::printf("  (%d boxes shown: figures are not valid)\n",
                                                 messages.shown - boxesBefore);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir work;
  // Nothing here should touch the real user's settings.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
  QCoreApplication app(argc, argv);
  PrintedMessages messages;
  setUserMessages(&messages);
  const QString folder = work.filePath(QStringLiteral("shots"));
  QDir().mkpath(folder);
  std::printf("One shot: grab from a streaming test source, fit to 240x320, JPEG at 85, write\n"
              "under a temporary name, rename. CPU is this process's (all threads), or the\n"
              "tool's own for gst-launch-1.0 and ffmpeg, which start, make one frame and end.\n");
  BenchSize(640, 480, folder, messages);
  BenchSize(1920, 1080, folder, messages);
  setUserMessages(nullptr);
  return messages.shown == 0 ? 0 : 1;
}
