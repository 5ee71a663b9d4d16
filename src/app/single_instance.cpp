#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString HeadlessLockPath() {
  QString path = SingleInstance::lockPath();
  path.insert(path.lastIndexOf(QLatin1String(".lock")), QLatin1String("-headless"));
  return path;
}

}  // namespace

QString SingleInstance::lockPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!folder.isEmpty()) return folder + QStringLiteral("/tarnwick.lock");
  // The shared temporary folder needs the user in the name.
  return QDir::tempPath() + QStringLiteral("/tarnwick-%1.lock").arg(getuid());
}

// A lock left by a copy that died is stale: QLockFile takes it over when its process is gone.
SingleInstance::SingleInstance(Mode mode) : lock_(lockPath()), acquired_(lock_.tryLock(0)) {
  if (!acquired_ || mode != Mode::Headless) return;
  headlessLock_ = std::make_unique<QLockFile>(HeadlessLockPath());
  headlessLock_->tryLock(0);
}

bool SingleInstance::heldByHeadless() const {
  QLockFile probe(HeadlessLockPath());
  if (probe.tryLock(0)) return false;
  return probe.error() == QLockFile::LockFailedError;
}
