#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include "core/profile.h"

namespace {

// Each profile captures once: its files carry its name ("tarnwick-garden.lock").
QString runtimePath(const QString& name) {
  const QString profile = CurrentProfile();
  const QString suffix = (profile.isEmpty() ? QString() : QLatin1Char('-') + profile) + QLatin1Char('.') + name;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!folder.isEmpty()) return folder + QStringLiteral("/tarnwick") + suffix;
  // The shared temporary folder needs the user in the name.
  return QDir::tempPath() + QStringLiteral("/tarnwick-%1").arg(getuid()) + suffix;
}

QString headlessLockPath() { return runtimePath(QStringLiteral("headless.lock")); }

// A local socket answers at once, even when its owner is busy: a second start never
// waits long for a copy that does not answer.
constexpr int kConnectMs = 2000;

}  // namespace

QString SingleInstance::lockPath() { return runtimePath(QStringLiteral("lock")); }

QString SingleInstance::socketPath() { return runtimePath(QStringLiteral("socket")); }

// A lock left by a copy that died is stale: QLockFile takes it over when its process is gone.
SingleInstance::SingleInstance(Mode mode) : lock_(lockPath()), acquired_(lock_.tryLock(0)) {
  if (!acquired_) return;
  if (mode == Mode::Window) {
    listen();
    return;
  }
  headlessLock_ = std::make_unique<QLockFile>(headlessLockPath());
  headlessLock_->tryLock(0);
}

void SingleInstance::listen() {
  // Whoever holds the lock owns the socket's name, so a socket left by a copy that died
  // can go.
  QLocalServer::removeServer(socketPath());
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socketPath())) {
    qWarning("Tarnwick: a second start cannot reach this one: %s", qPrintable(server_.errorString()));
    return;
  }
  // Being reached is the request: nothing is read from the caller.
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_.nextPendingConnection()) caller->deleteLater();
    emit showRequested();
  });
}

bool SingleInstance::heldByHeadless() {
  QLockFile probe(headlessLockPath());
  if (probe.tryLock(0)) return false;
  return probe.error() == QLockFile::LockFailedError;
}

bool SingleInstance::askRunningCopyToShow() {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  return socket.waitForConnected(kConnectMs);
}
