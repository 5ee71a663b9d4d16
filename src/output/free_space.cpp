#include "output/free_space.h"

#include <QFile>

#include <sys/statvfs.h>

std::optional<qint64> SystemFreeSpace::freeBytes(const QString& folder) {
  struct statvfs status = {};
  if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0) return std::nullopt;
  // What an ordinary user may still write: the blocks kept for root do not count.
  return static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
}
