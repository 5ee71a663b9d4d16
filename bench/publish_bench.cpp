// A backlog of shots published to each server given, three ways: by Tarnwick's publisher
// (the queue on disk holding the backlog, then the publishing thread sending it oldest first,
// a transfer per shot, as after an outage or a restart), by `curl -T` run once per file, and
// by one curl run for all files (a config file naming each file and its URL). For each: wall
// and CPU time (curl's as this process's finished children), Tarnwick's as ratios to both,
// and whether every file arrived whole; any that did not fails the run.
//
//   publish_bench SHOTS URL FOLDER [URL FOLDER ...]
//
// URL is a server's folder (ftp://user:password@127.0.0.1:PORT/, sftp://user@127.0.0.1:PORT/path/),
// FOLDER where that server puts those files on this machine. The password goes to Tarnwick
// in a password file and to curl in a config file; SFTP logs in with ~/.ssh's key and checks
// the server against ~/.ssh/known_hosts, both ways.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "cpu_time.h"
#include "output/image_file.h"
#include "output/shot_name.h"
#include "publish/publish_queue.h"
#include "publish/publish_settings.h"
#include "publish/publisher.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuality = 85;  // the default of Slider1
constexpr int kCurlLimitMs = 600000;

struct Figures {
  double wallMs = 0;
  double cpuMs = 0;
  bool done = false;
};

template <typename Work>
Figures Measure(int who, Work work) {
  QElapsedTimer clock;
  const double cpuBefore = CpuMs(who);
  clock.start();
  const bool done = work();
  return {clock.nsecsElapsed() / 1e6, CpuMs(who) - cpuBefore, done};
}

// A grey scene with colour noise, about what a camera's JPEG of that size weighs, with a bar
// whose place and colour make every file of the backlog different.
QImage Scene(int index, const QImage& noise) {
  QImage picture = noise.copy();
  QPainter painter(&picture);
  painter.fillRect((index * 7) % kWidth, 0, 40, kHeight, QColor::fromHsv((index * 13) % 360, 200, 220));
  return picture;
}

QImage Noise() {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  QRandomGenerator random(19);
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int base = 60 + (x + y) * 120 / (kWidth + kHeight);
      const auto jitter = [&] { return base + int(random.bounded(24)); };
      line[x] = qRgb(jitter(), jitter(), jitter());
    }
  }
  return picture;
}

QStringList MakeShots(const QString& folder, int count, qint64* bytes) {
  QDir().mkpath(folder);
  const QImage noise = Noise();
  const QDateTime first(QDate(2026, 12, 12), QTime(6, 0));
  QStringList paths;
  *bytes = 0;
  for (int i = 0; i < count; ++i) {
    const QString path = JoinFolder(folder, SortableShotBaseName(first.addSecs(i * 60)) + QStringLiteral(".JPG"));
    if (const auto failure = WriteImageFile(Scene(i, noise), path, "jpeg", kQuality)) {
      std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(failure->reason));
      std::exit(1);
    }
    *bytes += QFileInfo(path).size();
    paths << path;
  }
  return paths;
}

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The file's URL in the server's folder, as curl takes it: with the user, without the password.
QByteArray FileUrl(const QUrl& folder, const QString& name) {
  QUrl url = folder.adjusted(QUrl::RemovePassword);
  url.setPath(folder.path() + name);
  return url.toEncoded();
}

QByteArray Quoted(const QString& text) {
  QByteArray quoted = text.toUtf8();
  quoted.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + quoted + '"';
}

bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.setPermissions(permissions) && file.write(bytes) == bytes.size();
}

QString UsualKey() {
  for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
    const QString path = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

bool Curl(const QStringList& arguments) {
  QProcess curl;
  curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  curl.start(QStringLiteral("curl"), arguments);
  if (!curl.waitForFinished(kCurlLimitMs)) {
    curl.kill();
    curl.waitForFinished();
    std::fprintf(stderr, "curl did not end: %s\n", qPrintable(curl.errorString()));
    return false;
  }
  if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
    std::fprintf(stderr, "curl failed (status %d): %s\n", curl.exitCode(), qPrintable(arguments.join(' ')));
    return false;
  }
  return true;
}

// Publishes what the queue holds with Tarnwick's publisher; false on the first failure.
bool PublishBacklog(const QString& journal) {
  Publisher::Options options;
  options.journal = journal;
  Publisher publisher(options);
  QEventLoop loop;
  bool done = false;
  PublishState state;
  QObject::connect(&publisher, &Publisher::stateChanged, [&](const PublishState& now) {
    state = now;
    done = now.waiting == 0 && now.failure.isEmpty();
    if (done || !now.failure.isEmpty()) loop.quit();
  });
  QObject::connect(&publisher, &Publisher::told, [](const QString& text, const QString& details) {
    std::fprintf(stderr, "publisher: %s (%s)\n", qPrintable(text), qPrintable(details));
  });
  loop.exec();
  if (!done) {
    std::fprintf(stderr, "publisher: %s\n", qPrintable(state.failure));
    // The reason follows the failing state: a moment for it to be printed.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done;
}

struct Arrival {
  int whole = 0;       // files under their names with the shot's bytes
  qint64 bytes = 0;    // bytes of those
  int others = 0;      // any other file left in the folder (a temporary one, say)
};

Arrival Arrived(const QString& folder, const QStringList& shots) {
  Arrival arrival;
  for (const QString& shot : shots) {
    QFile sent(shot);
    QFile received(JoinFolder(folder, FileName(shot)));
    if (!sent.open(QIODevice::ReadOnly) || !received.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = received.readAll();
    if (bytes != sent.readAll()) continue;
    ++arrival.whole;
    arrival.bytes += bytes.size();
  }
  const int files = int(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
  arrival.others = files - arrival.whole;
  return arrival;
}

void Empty(const QString& folder) {
  QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) dir.remove(name);
}

// Prints one run's line and checks what arrived; false when a file is missing or not whole.
bool Report(const char* what, const Figures& figures, const QString& folder, const QStringList& shots,
            qint64 shotBytes) {
  const Arrival arrival = Arrived(folder, shots);
  const bool complete = figures.done && arrival.whole == shots.size() && arrival.bytes == shotBytes &&
                        arrival.others == 0;
  std::printf("  %-28s %9.2f %9.2f   %4d of %d files, %lld of %lld bytes%s%s\n", what, figures.wallMs / 1000,
              figures.cpuMs / 1000, arrival.whole, int(shots.size()), static_cast<long long>(arrival.bytes),
              static_cast<long long>(shotBytes), arrival.others ? ", other files left" : "",
              complete ? "" : "  INCOMPLETE");
  std::fflush(stdout);
  Empty(folder);
  return complete;
}

void Ratio(const char* baseline, const Figures& ours, const Figures& theirs) {
  std::printf("  Tarnwick / %-23s wall %6.2f   CPU %6.2f\n", baseline, ours.wallMs / theirs.wallMs,
              ours.cpuMs / std::max(theirs.cpuMs, 0.001));
}

bool Bench(const QUrl& server, const QString& folder, const QStringList& shots, qint64 shotBytes,
           const QString& work) {
  const QString scheme = server.scheme();
  // Tarnwick: the URL without the password, which goes into a file only its owner may read.
  const QUrl to = server.adjusted(QUrl::RemovePassword);
  settings::SaveSetting(settings::Key::PublishTo, to.toString());
  settings::SaveSetting(settings::Key::PublishWhat, QStringLiteral("Shots"));
  QString passwordFile;
  QByteArray curlOptions = "silent\nshow-error\n";
  if (!server.password().isEmpty()) {
    passwordFile = work + QStringLiteral("/password-") + scheme;
    if (!WriteFile(passwordFile, server.password().toUtf8() + '\n', QFile::ReadOwner | QFile::WriteOwner)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(passwordFile));
      return false;
    }
    curlOptions += "user = " + Quoted(server.userName() + ':' + server.password()) + '\n';
  }
  settings::SaveSetting(settings::Key::PublishPasswordFile, passwordFile);
  if (scheme == QLatin1String("sftp")) curlOptions += "key = " + Quoted(UsualKey()) + '\n';
  const QString options = work + QStringLiteral("/curl-") + scheme + QStringLiteral(".conf");
  QByteArray list;
  for (const QString& shot : shots) {
    list += "upload-file = " + Quoted(shot) + "\nurl = " + Quoted(QString::fromUtf8(FileUrl(server, FileName(shot)))) +
            '\n';
  }
  const QString allFiles = work + QStringLiteral("/curl-all-") + scheme + QStringLiteral(".conf");
  if (!WriteFile(options, curlOptions, QFile::ReadOwner | QFile::WriteOwner) ||
      !WriteFile(allFiles, list, QFile::ReadOwner | QFile::WriteOwner)) {
    std::fprintf(stderr, "cannot write curl's config files in %s\n", qPrintable(work));
    return false;
  }
  Empty(folder);

  std::printf("%s to %s, %d shots, %lld bytes:\n", qPrintable(scheme.toUpper()), qPrintable(ShownUrl(to)),
              int(shots.size()), static_cast<long long>(shotBytes));
  std::printf("  %-28s %9s %9s   %s\n", "", "wall s", "CPU s", "arrived whole");
  bool complete = true;
  const Figures each = Measure(RUSAGE_CHILDREN, [&] {
    for (const QString& shot : shots) {
      if (!Curl({QStringLiteral("-K"), options, QStringLiteral("-T"), shot,
                 QString::fromUtf8(FileUrl(server, FileName(shot)))})) {
        return false;
      }
    }
    return true;
  });
  complete &= Report("curl -T, once per file", each, folder, shots, shotBytes);
  const Figures one = Measure(RUSAGE_CHILDREN, [&] {
    return Curl({QStringLiteral("-K"), options, QStringLiteral("-K"), allFiles});
  });
  complete &= Report("curl, one run for all", one, folder, shots, shotBytes);

  // The backlog waits in the queue, as the shots taken during an outage do.
  const QString journal = work + QStringLiteral("/publish-queue-") + scheme;
  {
    PublishQueue queue(journal);
    for (const QString& shot : shots) {
      if (const QString trouble = queue.add({PublishQueue::Kind::Shot, shot}); !trouble.isEmpty()) {
        std::fprintf(stderr, "cannot queue %s: %s\n", qPrintable(shot), qPrintable(trouble));
        return false;
      }
    }
  }
  const Figures ours = Measure(RUSAGE_SELF, [&] { return PublishBacklog(journal); });
  complete &= Report("Tarnwick's publisher", ours, folder, shots, shotBytes);
  QFile::remove(journal);
  Ratio("curl once per file:", ours, each);
  Ratio("one curl run:", ours, one);
  std::printf("\n");
  return complete;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 0;
  if (count < 1 || argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: publish_bench SHOTS URL FOLDER [URL FOLDER ...]\n");
    return 2;
  }
  QTemporaryDir work;
  qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_STATE_HOME", work.filePath(QStringLiteral("state")).toUtf8());
  qint64 shotBytes = 0;
  const QStringList shots = MakeShots(work.filePath(QStringLiteral("shots")), count, &shotBytes);
  std::printf("Publishing a backlog of %d JPEG shots of %dx%d (%.1f KB on average); the publisher writes each under\n"
              "a temporary name and renames it, curl writes it under its name.\n\n",
              count, kWidth, kHeight, shotBytes / 1000.0 / count);
  bool complete = true;
  for (int i = 2; i + 1 < argc; i += 2) {
    const QUrl server(QString::fromLocal8Bit(argv[i]));
    complete &= Bench(server, QString::fromLocal8Bit(argv[i + 1]), shots, shotBytes, work.path());
  }
  if (!complete) std::printf("Some files did not arrive whole.\n");
  return complete ? 0 : 1;
}
