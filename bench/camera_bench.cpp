// One whole camera cycle (open, 5 s of streaming while the camera settles, the shot, release)
// from a motion-JPEG 1920x1080 source at 30 frames a second that costs almost nothing to make:
// one JPEG picture repeated in a video file that is played in real time. GstCamera, which only
// counts the frames it does not take, beside the same cycle through a pipeline that decodes
// every frame. Prints CPU time (this process, all threads) and wall time per cycle, and their
// ratio.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "capture/frame_image.h"
#include "capture/gst_camera.h"
#include "capture/gstreamer_start.h"
#include "cpu_time.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRuns = 3;
constexpr auto kStreaming = 5s;

struct Figures {
  double cpuMs = 0;
  double wallMs = 0;
  QSize shot;
};

template <typename Cycle>
Figures Measure(Cycle cycle) {
  QElapsedTimer clock;
  const double cpuBefore = CpuMs();
  clock.start();
  const QSize shot = cycle();
  return {CpuMs() - cpuBefore, clock.nsecsElapsed() / 1e6, shot};
}

// A picture with the detail of a real scene, so that it takes a webcam's share of bytes.
bool WriteJpeg(const QString& path) {
  QImage picture(1920, 1080, QImage::Format_RGB888);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 1920, 1080);
  sky.setColorAt(0, QColor(40, 90, 160));
  sky.setColorAt(1, QColor(200, 160, 90));
  painter.fillRect(picture.rect(), sky);
  QRandomGenerator random(42);
  for (int i = 0; i < 4000; ++i) {
    painter.fillRect(random.bounded(1920), random.bounded(1080), random.bounded(4, 40),
                     random.bounded(4, 40), QColor::fromRgb(random.generate()));
  }
  painter.end();
  return picture.save(path, "JPEG", 85);
}

bool Run(const QString& launch) {
  GstElement* pipeline = gst_parse_launch(launch.toUtf8().constData(), nullptr);
  if (!pipeline) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool done = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return done;
}

// The picture repeated for longer than a cycle, as a motion-JPEG video.
bool WriteVideo(const QString& jpeg, const QString& video) {
  return Run(QStringLiteral("filesrc location=\"%1\" ! jpegdec ! imagefreeze num-buffers=%2 ! "
                            "video/x-raw,framerate=30/1 ! jpegenc quality=85 ! avimux ! "
                            "filesink location=\"%3\"")
                 .arg(jpeg)
                 .arg((kStreaming.count() + 3) * 30)
                 .arg(video));
}

// A video file is a camera that plays in real time.
QSize OurCycle(const QString& uri) {
  GstCamera camera(uri);
  const Camera::Clock::time_point due = Camera::Clock::now() + kStreaming;
  camera.warmUp();
  const Grab grab = camera.grab(due, kStreaming + 10s);
  camera.release();
  if (!grab.error.isEmpty()) std::fprintf(stderr, "GstCamera: %s\n", qPrintable(grab.error));
  return grab.frame.size();
}

// The same file through uridecodebin, which decodes every picture, also in real time.
QSize DecodingCycle(const QString& uri) {
  const QString launch =
      QStringLiteral(
          "uridecodebin uri=\"%1\" ! appsink name=sink max-buffers=1 drop=true sync=true")
          .arg(uri);
  GstElement* pipeline = gst_parse_launch(launch.toUtf8().constData(), nullptr);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  std::this_thread::sleep_for(kStreaming);
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
  const QImage shot = sample ? FrameImage(sample) : QImage();
  if (sample) gst_sample_unref(sample);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return shot.size();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (const QString failure = StartGStreamer(); !failure.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(failure));
    return 1;
  }
  QTemporaryDir work;
  const QString jpeg = work.filePath(QStringLiteral("frame.jpg"));
  const QString video = work.filePath(QStringLiteral("repeated.avi"));
  if (!WriteJpeg(jpeg) || !WriteVideo(jpeg, video)) return 1;
  const QString uri = QUrl::fromLocalFile(video).toString(QUrl::FullyEncoded);

  std::vector<double> oursCpu, oursWall, decodedCpu, decodedWall;
  bool valid = true;
  for (int run = 0; run < kRuns; ++run) {
    const Figures ours = Measure([&] { return OurCycle(uri); });
    const Figures decoded = Measure([&] { return DecodingCycle(uri); });
    valid = valid && ours.shot == QSize(1920, 1080) && decoded.shot == QSize(1920, 1080);
    oursCpu.push_back(ours.cpuMs);
    oursWall.push_back(ours.wallMs);
    decodedCpu.push_back(decoded.cpuMs);
    decodedWall.push_back(decoded.wallMs);
  }

  std::printf(
      "One camera cycle: %lld s of streaming, then the shot. Source: motion JPEG\n"
      "1920x1080 at 30 fps (one picture repeated, %lld KB a frame). Median of %d runs;\n"
      "CPU is this process's, all threads.\n",
      static_cast<long long>(kStreaming.count()),
      static_cast<long long>(QFileInfo(video).size() / 1024 / ((kStreaming.count() + 3) * 30)),
      kRuns);
  std::printf("  %-44s %10s %10s\n", "", "cpu/cycle", "wall/cycle");
  std::printf("  %-44s %7.1f ms %7.0f ms\n", "GstCamera (frames counted, the shot decoded)",
              Median(oursCpu), Median(oursWall));
  std::printf("  %-44s %7.1f ms %7.0f ms\n", "every frame decoded (uridecodebin to raw)",
              Median(decodedCpu), Median(decodedWall));
  std::printf("  CPU ratio GstCamera / every frame decoded: %.3f (goal <= 0.1)\n",
              Median(oursCpu) / Median(decodedCpu));
  if (!valid) std::printf("  (a cycle gave no 1920x1080 shot: figures are not valid)\n");
  return valid ? 0 : 1;
}
