#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

QString SingleInstance::lockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/tarnwick.lock");
}

// A lock left by a copy that died is stale: QLockFile takes it over when its process is gone.
SingleInstance::SingleInstance() : lock_(lockPath()), acquired_(lock_.tryLock(0)) {}
