#include "support/many_shots.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>

#include <unistd.h>

#include "output/shot_name.h"

bool WriteManyShots(const QString& folder, int count, QSize size) {
  QImage noise(size, QImage::Format_RGB32);
  QRandomGenerator random(18);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < size.width(); ++x) line[x] = random.generate() | 0xff000000u;
  }
  const QString first = QDir(folder).filePath(QStringLiteral("picture"));
  if (!noise.save(first, "JPEG", 95)) return false;
  const QDateTime start(QDate(2026, 12, 12), QTime(6, 0, 0));
  for (int i = 0; i < count; ++i) {
    const QString name = QDir(folder).filePath(SortableShotBaseName(start.addSecs(i)) + QStringLiteral(".JPG"));
    if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0) return false;
  }
  return QFile::remove(first);
}
