// A time-lapse film of 500 shots at 640x480 (JPEG, as the program writes them), made by
// MakeFilm and by ffmpeg from the same files with the same VP9 settings, in one run.
// Prints frames encoded a second (wall) and CPU per frame for both, and the ratios.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>

#include "output/shot_name.h"
#include "timelapse/make_film.h"
#include "cpu_time.h"

namespace {

constexpr int kShots = 500;
constexpr int kRuns = 3;
constexpr int kFps = 25;
const QSize kSize(640, 480);

struct Figures {
  double wallMs = 0;
  double cpuMs = 0;
  qint64 bytes = 0;
};

// A scene that changes from shot to shot as a camera's does: light, a moving shape, and
// sensor noise.
bool WriteShots(const QString& folder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-8, 8);
  const QDateTime start(QDate(2026, 12, 12), QTime(6, 0, 0));
  for (int shot = 0; shot < kShots; ++shot) {
    QImage image(kSize, QImage::Format_RGB32);
    const int light = 60 + shot * 150 / kShots;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int base = light + (y * 80) / image.height() + noise(random);
        line[x] = qRgb(qBound(0, base, 255), qBound(0, base + 10, 255),
                       qBound(0, base + x * 40 / image.width(), 255));
      }
    }
    QPainter painter(&image);
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QPoint(shot * 640 / kShots, 240 + shot % 40), 60, 60);
    painter.end();
    const QString path =
        JoinFolder(folder, SortableShotBaseName(start.addSecs(shot * 60)) + ".JPG");
    if (!image.save(path, "jpeg", 85)) return false;
  }
  return true;
}

Figures Ours(const QStringList& shots, const QString& output) {
  FilmRequest request{shots, output, kFps};
  const std::atomic<bool> cancel{false};
  QElapsedTimer clock;
  const double cpuBefore = CpuMs(RUSAGE_SELF);
  clock.start();
  const FilmResult result = MakeFilm(request, cancel);
  Figures figures{clock.nsecsElapsed() / 1e6, CpuMs(RUSAGE_SELF) - cpuBefore,
                  QFileInfo(output).size()};
  if (result.outcome != FilmResult::Outcome::Complete || result.framesWritten != kShots) {
    std::fprintf(stderr, "MakeFilm: %s\n", qPrintable(FilmReport(result)));
    figures.wallMs = -1;
  }
  return figures;
}

// The settings MakeFilm gives vp9enc, and vp9enc's defaults where ffmpeg's differ.
Figures Ffmpeg(const QString& folder, const QString& output) {
  const qint64 bitrate = qint64(0.2 * kSize.width() * kSize.height() * kFps);
  const QString threads = QString::number(std::thread::hardware_concurrency());
  const QStringList arguments = {"-v",
                                 "error",
                                 "-y",
                                 "-framerate",
                                 QString::number(kFps),
                                 "-pattern_type",
                                 "glob",
                                 "-i",
                                 folder + "/SS *.JPG",
                                 "-c:v",
                                 "libvpx-vp9",
                                 "-deadline",
                                 "realtime",
                                 "-cpu-used",
                                 "8",
                                 "-b:v",
                                 QString::number(bitrate),
                                 "-threads",
                                 threads,
                                 "-row-mt",
                                 "1",
                                 "-g",
                                 "128",
                                 "-auto-alt-ref",
                                 "0",
                                 "-pix_fmt",
                                 "yuv420p",
                                 output};
  QElapsedTimer clock;
  const double cpuBefore = CpuMs(RUSAGE_CHILDREN);
  clock.start();
  QProcess tool;
  tool.start("ffmpeg", arguments);
  const bool done = tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit &&
                    tool.exitCode() == 0;
  Figures figures{clock.nsecsElapsed() / 1e6, CpuMs(RUSAGE_CHILDREN) - cpuBefore,
                  QFileInfo(output).size()};
  if (!done) {
    std::fprintf(stderr, "ffmpeg: %s\n", tool.readAllStandardError().constData());
    figures.wallMs = -1;
  }
  return figures;
}

Figures Median(QList<Figures> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Figures& a, const Figures& b) { return a.wallMs < b.wallMs; });
  return runs.at(runs.size() / 2);
}

void Print(const char* who, const Figures& figures) {
  std::printf("  %-28s %8.1f frames/s  %6.2f ms CPU/frame  %8.0f KiB\n", who,
              kShots * 1000.0 / figures.wallMs, figures.cpuMs / kShots, figures.bytes / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir work;
  const QString folder = work.filePath("shots");
  QDir().mkpath(folder);
  if (!WriteShots(folder)) {
    std::fprintf(stderr, "cannot write the shots\n");
    return 1;
  }
  QStringList shots;
  for (const QString& name : QDir(folder).entryList({"*.JPG"}, QDir::Files, QDir::Name)) {
    shots << JoinFolder(folder, name);
  }
  QList<Figures> ours;
  QList<Figures> ffmpeg;
  // Alternating, so that both meet the same load of the machine.
  for (int run = 0; run < kRuns; ++run) {
    ours << Ours(shots, work.filePath(QString("ours-%1.webm").arg(run)));
    ffmpeg << Ffmpeg(folder, work.filePath(QString("ffmpeg-%1.webm").arg(run)));
    if (ours.last().wallMs < 0 || ffmpeg.last().wallMs < 0) return 1;
  }
  const Figures oursMedian = Median(ours);
  const Figures ffmpegMedian = Median(ffmpeg);
  std::printf(
      "Time-lapse film of %d shots at %dx%d, VP9 WebM at %d fps, %u cores; median of %d "
      "runs each\n",
      kShots, kSize.width(), kSize.height(), kFps, std::thread::hardware_concurrency(), kRuns);
  Print("MakeFilm", oursMedian);
  Print("ffmpeg -c:v libvpx-vp9", ffmpegMedian);
  std::printf("  ours/ffmpeg: speed %.2f, CPU %.2f\n", ffmpegMedian.wallMs / oursMedian.wallMs,
              oursMedian.cpuMs / ffmpegMedian.cpuMs);
  return 0;
}
