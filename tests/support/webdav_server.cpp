#include "support/webdav_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

const char* const kModules = "/usr/lib/lighttpd/mod_webdav.so";

void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

QString WebDavServer::missing() {
  if (QStandardPaths::findExecutable(QStringLiteral("lighttpd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}).isEmpty()) {
    return QStringLiteral("lighttpd is not installed (Debian package lighttpd)");
  }
  if (!QFileInfo::exists(QString::fromLatin1(kModules))) {
    return QStringLiteral("lighttpd's WebDAV module is not installed (Debian package lighttpd-mod-webdav)");
  }
  return {};
}

WebDavServer::WebDavServer(const QByteArray& user, const QByteArray& password) : user_(user) {
  QDir(root_.path()).mkpath(QStringLiteral("files"));
  Write(root_.filePath(QStringLiteral("users")), user + ':' + password + '\n');
  // A port that is free now; kept for every start, so that a restart is the same server.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  port_ = probe.serverPort();
  const QByteArray config =
      "server.document-root = \"" + QFile::encodeName(folder()) + "\"\n"
      "server.bind = \"127.0.0.1\"\n"
      "server.port = " + QByteArray::number(port_) + "\n"
      "server.modules = (\"mod_webdav\", \"mod_auth\", \"mod_authn_file\", \"mod_accesslog\")\n"
      "webdav.activate = \"enable\"\n"
      "webdav.is-readonly = \"disable\"\n"
      "auth.backend = \"plain\"\n"
      "auth.backend.plain.userfile = \"" + QFile::encodeName(root_.filePath(QStringLiteral("users"))) + "\"\n"
      "auth.require = (\"/\" => (\"method\" => \"basic\", \"realm\" => \"shots\", \"require\" => \"valid-user\"))\n"
      "accesslog.filename = \"" + QFile::encodeName(root_.filePath(QStringLiteral("access.log"))) + "\"\n"
      "accesslog.format = \"%m %U %s\"\n"
      "server.errorlog = \"" + QFile::encodeName(root_.filePath(QStringLiteral("error.log"))) + "\"\n";
  Write(root_.filePath(QStringLiteral("lighttpd.conf")), config);
}

WebDavServer::~WebDavServer() { stop(); }

QString WebDavServer::start() {
  stop();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // timeout ends the server after five minutes even when the test dies, and passes our
  // SIGTERM on to it.
  process_->start(QStringLiteral("timeout"), {QStringLiteral("300"), QStringLiteral("lighttpd"), QStringLiteral("-D"),
                                              QStringLiteral("-f"), root_.filePath(QStringLiteral("lighttpd.conf"))});
  if (!process_->waitForStarted()) return QStringLiteral("timeout could not start: ") + process_->errorString();
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (socket.waitForConnected(1000)) return {};
    if (process_->state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  QFile log(root_.filePath(QStringLiteral("error.log")));
  log.open(QIODevice::ReadOnly);
  return QStringLiteral("lighttpd did not answer on port %1: %2").arg(port_).arg(QString::fromLocal8Bit(log.readAll()));
}

void WebDavServer::stop() {
  if (!process_) return;
  process_->terminate();
  if (!process_->waitForFinished(10000)) {
    process_->kill();
    process_->waitForFinished();
  }
  process_.reset();
}

QString WebDavServer::folder() const { return root_.filePath(QStringLiteral("files")) + QLatin1Char('/'); }

QString WebDavServer::url() const {
  return QStringLiteral("http://%1@127.0.0.1:%2/").arg(QString::fromUtf8(user_)).arg(port_);
}

QStringList WebDavServer::requests() const {
  QFile log(root_.filePath(QStringLiteral("access.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
