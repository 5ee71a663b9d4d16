#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

QString SingleInstance::lockPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!folder.isEmpty()) return folder + QStringLiteral("/tarnwick.lock");
  // The shared temporary folder needs the user in the name.
  return QDir::tempPath() + QStringLiteral("/tarnwick-%1.lock").arg(getuid());
}

// A lock left by a copy that died is stale: QLockFile takes it over when its process is gone.
SingleInstance::SingleInstance() : lock_(lockPath()), acquired_(lock_.tryLock(0)) {}
