#include "output/image_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool ProcessAlive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// How the temporary files of one kind are told: a pattern to list them by, their names
// (the group is the writer's process id; shots' names from before it was there have
// none), and whether this process's own are a live writer's.
struct TemporaryKind {
  QString glob;
  QRegularExpression name;
  bool ownAreLive;
};

const TemporaryKind& KindOf(TemporaryOf kind) {
  static const TemporaryKind kShots{
      QStringLiteral(".SS *.part"),
      QRegularExpression(QStringLiteral("^\\.SS .*\\.(?:JPG|BMP)\\.(?:(\\d+)-)?[0-9a-f]+\\.part$")), false};
  static const TemporaryKind kFilms{
      QStringLiteral(".*.part"),
      QRegularExpression(QStringLiteral("^\\..+\\.(?:webm|mp4)\\.(\\d+)-[0-9a-f]+\\.part$"),
                         QRegularExpression::CaseInsensitiveOption),
      true};
  return kind == TemporaryOf::Shots ? kShots : kFilms;
}

// Encoded in memory first, so that the file sees one write whose failure is the file
// system's own reason (a full disk, say), never a half-known encoder state.
std::optional<QByteArray> Encode(const QImage& image, const char* format, int quality,
                                 QString* reason) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) {
    *reason = writer.errorString();
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<WriteFailure> WriteImageFile(const QImage& image, const QString& path,
                                           const char* format, int quality, Existing existing) {
  if (image.isNull()) return WriteFailure{1, QStringLiteral("Invalid picture")};
  QString reason;
  const std::optional<QByteArray> bytes = Encode(image, format, quality, &reason);
  if (!bytes) return WriteFailure{2, reason};

  const QString temporaryPath = TemporaryPath(path);
  // Unbuffered: closing has nothing left to flush, so a full disk cannot stop the removal.
  QFile temporary(temporaryPath);
  if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
    return WriteFailure{2, temporary.errorString()};
  }
  // The data is on disk before the name appears, so a crash cannot leave an empty shot.
  const bool written = temporary.write(*bytes) == bytes->size() && ::fsync(temporary.handle()) == 0;
  if (!written) {
    reason = temporary.error() != QFileDevice::NoError ? temporary.errorString()
                                                         : QString::fromLocal8Bit(std::strerror(errno));
    temporary.close();
    QFile::remove(temporaryPath);
    return WriteFailure{2, reason};
  }
  temporary.close();
  bool placed = false;
  if (existing == Existing::Replace) {
    placed = std::rename(QFile::encodeName(temporaryPath), QFile::encodeName(path)) == 0;
    if (!placed) reason = QString::fromLocal8Bit(std::strerror(errno));
  } else {
    placed = temporary.rename(path);
    if (!placed) reason = temporary.errorString();
  }
  if (!placed) {
    QFile::remove(temporaryPath);
    return WriteFailure{3, reason};
  }
  return std::nullopt;
}

QString TemporaryPath(const QString& path) {
  const QFileInfo target(path);
  const QString suffix = QStringLiteral("%1-%2").arg(getpid()).arg(
      QRandomGenerator::global()->generate(), 0, 16);
  return target.dir().filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.') + suffix +
                               QLatin1String(".part"));
}

int RemoveStaleTemporaryFiles(const QString& folder, TemporaryOf kind) {
  const TemporaryKind& temporaries = KindOf(kind);
  QDir dir(folder);
  int removed = 0;
  const QStringList names = dir.entryList({temporaries.glob}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QRegularExpressionMatch match = temporaries.name.match(name);
    if (!match.hasMatch()) continue;
    if (match.hasCaptured(1)) {
      const qint64 writer = match.captured(1).toLongLong();
      if (writer == getpid() ? temporaries.ownAreLive : ProcessAlive(writer)) continue;
    }
    if (dir.remove(name)) ++removed;
  }
  return removed;
}
