#include "support/process_resources.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

int Entries(const char* folder) {
  return static_cast<int>(QDir(QString::fromLatin1(folder))
                              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                              .size());
}

// The second number of /proc/self/statm: resident pages.
qint64 ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

ProcessResources ProcessResources::now() {
  // Listing the folder opens one descriptor of its own, which is not counted.
  return {Entries("/proc/self/fd") - 1, Entries("/proc/self/task"), ResidentBytes()};
}
