/*
 * Builds an isolated Secret Service for tests. It runs a private dbus-daemon whose address
 * replaces DBUS_SESSION_BUS_ADDRESS, and a gnome-keyring-daemon on that bus with its own home and
 * XDG folders in a temporary tree. startBus must run before startKeyring and lock, since both use
 * the address it reads. Both daemons run under timeout 300, so they end by themselves if the test
 * never stops them. NoSessionBus points the variable at a socket path nothing listens on, and like
 * SecretService restores the previous value when destroyed.
 */
#include "support/secret_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>
#include <QThread>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// Searches only /usr/bin and /usr/sbin, not PATH.
bool Installed(const QString& program) {
  return !QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")}).isEmpty();
}

// terminate sends SIGTERM. If the process has not ended within ten seconds it is killed and waited
// for without a limit. A null pointer does nothing, so the destructor can call this whether or not
// anything was started.
void Stop(std::unique_ptr<QProcess>& process) {
  if (!process) return;
  // timeout passes the signal on to the daemon it runs.
  process->terminate();
  if (!process->waitForFinished(10000)) {
    process->kill();
    process->waitForFinished();
  }
  process.reset();
}

// One question on a connection of its own, asked synchronously: this is a test's helper.
QDBusMessage Ask(const QByteArray& address, const QDBusMessage& message) {
  // Each call gets a fresh connection name, because QDBusConnection reuses an open connection that
  // has the same name.
  static int count = 0;
  const QString name = QStringLiteral("secret-service-fixture-%1").arg(++count);
  QDBusMessage reply;
  {
    // The connection object is scoped so it is gone before disconnectFromBus runs. The blocking
    // call waits up to 20 seconds, and a failed connect becomes an error reply.
    const QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
    reply = bus.isConnected() ? bus.call(message, QDBus::Block, 20000)
                              : QDBusMessage::createError(bus.lastError());
  }
  QDBusConnection::disconnectFromBus(name);
  return reply;
}

}  // namespace

QString SecretService::missing() {
  if (!Installed(QStringLiteral("dbus-daemon"))) return QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)");
  if (!Installed(QStringLiteral("gnome-keyring-daemon"))) {
    return QStringLiteral("gnome-keyring-daemon is not installed (Debian package gnome-keyring)");
  }
  // QtKeychain reaches the Secret Service through libsecret, which it loads when it runs.
  QLibrary libsecret(QStringLiteral("secret-1"), 0);
  if (!libsecret.load()) return QStringLiteral("libsecret is not installed (Debian package libsecret-1-0)");
  return {};
}

// qgetenv returns a null array when the variable is unset, which lets the destructor unset it
// rather than set it to an empty value.
SecretService::SecretService() : savedAddress_(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
  // These folders become the keyring's HOME and XDG folders in startKeyring. The runtime folder is
  // then limited to its owner, as XDG_RUNTIME_DIR requires.
  for (const char* folder : {"home", "config", "data", "cache", "runtime"}) QDir(root_.path()).mkpath(QLatin1String(folder));
  QFile::setPermissions(root_.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

SecretService::~SecretService() {
  // GLib's shared connection ends the whole process when its bus goes away, unless told not to.
  if (bus_) {
    // g_bus_get_sync returns GLib's shared session connection, making it now if nothing has yet.
    // Exit-on-close is switched off before the bus process is stopped below.
    if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(shared, FALSE);
      g_object_unref(shared);
    }
  }
  // The keyring is stopped first, while its bus is still running.
  Stop(keyring_);
  Stop(bus_);
  // Restores the address exactly as it was before, whether it was set or not.
  if (savedAddress_.isNull()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress_);
  }
}

QString SecretService::startBus() {
  // A bus of its own that starts no service by itself: only what the test starts is on it.
  const QByteArray config =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:path=" + QFile::encodeName(root_.filePath(QStringLiteral("bus"))) + "</listen>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";
  // A config that cannot be written is reported as the start failure, and no daemon is launched.
  QFile file(root_.filePath(QStringLiteral("bus.conf")));
  if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) return file.errorString();
  file.close();

  bus_ = std::make_unique<QProcess>();
  // --print-address=1 makes the daemon write its address on file descriptor 1, which is read below
  // as the first line of standard output.
  bus_->start(QStringLiteral("timeout"), {QStringLiteral("300"), QStringLiteral("dbus-daemon"),
                                          QStringLiteral("--config-file=") + file.fileName(),
                                          QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!bus_->waitForStarted()) return QStringLiteral("timeout could not start: ") + bus_->errorString();
  const QDeadlineTimer deadline(30000);
  // Waits at most 30 seconds, in steps of up to one second, and stops early if the daemon exits.
  while (!bus_->canReadLine() && !deadline.hasExpired() && bus_->state() == QProcess::Running) {
    bus_->waitForReadyRead(1000);
  }
  if (!bus_->canReadLine()) {
    return QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(bus_->readAllStandardError());
  }
  // Because the keyring's environment starts from the system one, it inherits this address, as do
  // later connections in this process.
  address_ = bus_->readLine().trimmed();
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
  return {};
}

QString SecretService::startKeyring() {
  // A keyring that is still running is kept. One that has ended is replaced.
  if (keyring_ && keyring_->state() == QProcess::Running) return {};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), root_.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), root_.filePath(QStringLiteral("cache")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("runtime")));
  keyring_ = std::make_unique<QProcess>();
  keyring_->setProcessEnvironment(environment);
  // Standard output is discarded. Standard error is kept for the failure message below.
  keyring_->setStandardOutputFile(QProcess::nullDevice());
  keyring_->start(QStringLiteral("timeout"), {QStringLiteral("300"), QStringLiteral("gnome-keyring-daemon"),
                                              QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                              QStringLiteral("--components=secrets")});
  if (!keyring_->waitForStarted()) return QStringLiteral("timeout could not start: ") + keyring_->errorString();
  // The login keyring's password: an empty line.
  keyring_->write("\n");
  // The loop below runs no events: the line goes now, then the end of its input.
  keyring_->waitForBytesWritten(10000);
  keyring_->closeWriteChannel();
  const QDeadlineTimer deadline(30000);
  // The keyring counts as ready only when the secrets name has an owner on the bus and the login
  // keyring file exists on disk. This is polled every 50 ms for up to 30 seconds, stopping early
  // if the daemon exits.
  QDBusMessage owned = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"));
  owned << kSecrets;
  const QString loginKeyring = root_.filePath(QStringLiteral("data/keyrings/login.keyring"));
  while (!deadline.hasExpired() && keyring_->state() == QProcess::Running) {
    const QDBusMessage reply = Ask(address_, owned);
    // A failed call has no first argument, and that reads as false, so the loop keeps waiting.
    if (reply.arguments().value(0).toBool() && QFileInfo::exists(loginKeyring)) return {};
    QThread::msleep(50);
  }
  return QStringLiteral("gnome-keyring-daemon did not come on the bus: ") +
         QString::fromLocal8Bit(keyring_->readAllStandardError());
}

QString SecretService::lock() {
  QDBusMessage message = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("Lock"));
  // Locks only the login collection. Any reply other than a method return yields its error
  // message.
  message << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
  const QDBusMessage reply = Ask(address_, message);
  return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage();
}

// The path names a file in the temporary tree that is never created, so any connection to the
// session bus fails.
NoSessionBus::NoSessionBus() : saved_(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root_.filePath(QStringLiteral("no-bus"))));
}

NoSessionBus::~NoSessionBus() {
  if (saved_.isNull()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved_);
  }
}
