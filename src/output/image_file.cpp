#include "output/image_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

// A hidden name in the target's folder, so that the rename stays on one file system.
QString TemporaryPath(const QString& path) {
  const QFileInfo target(path);
  const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
  return target.dir().filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.') + suffix +
                               QLatin1String(".part"));
}

}  // namespace

std::optional<WriteFailure> WriteImageFile(const QImage& image, const QString& path,
                                           const char* format, int quality) {
  if (image.isNull()) return WriteFailure{1, QStringLiteral("Invalid picture")};
  QFile temporary(TemporaryPath(path));
  if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    return WriteFailure{2, temporary.errorString()};
  }
  QImageWriter writer(&temporary, format);
  writer.setQuality(quality);
  // The data is on disk before the name appears, so a crash cannot leave an empty shot.
  const bool written = writer.write(image) && temporary.flush() && ::fsync(temporary.handle()) == 0;
  if (!written) {
    const QString reason =
        temporary.error() != QFile::NoError ? temporary.errorString() : writer.errorString();
    temporary.remove();
    return WriteFailure{2, reason};
  }
  temporary.close();
  if (!temporary.rename(path)) {
    const QString reason = temporary.errorString();
    temporary.remove();
    return WriteFailure{3, reason};
  }
  return std::nullopt;
}
