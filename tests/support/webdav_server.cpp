/*
 * Writes a lighttpd configuration and a one-line user file into a temporary folder, then runs
 * lighttpd through ServerProcess under a 300 s timeout. The configuration serves the files folder
 * read-write over WebDAV, requires basic authentication for every path, and logs method, path and
 * status for each request, which requests() reads back. When start() fails, the text of the error
 * log is added to the reason.
 */
#include "support/webdav_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const kModules = "/usr/lib/lighttpd/mod_webdav.so";

// Truncates the file and writes the whole text; a failed open or short write ends the test.
void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

QString WebDavServer::missing() {
  // Searches only these two folders, so lighttpd is found even when sbin is not on PATH.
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
  // The plain backend reads one "user:password" line per user.
  Write(root_.filePath(QStringLiteral("users")), user + ':' + password + '\n');
  // A port that is free now; kept for every start, so that a restart is the same server.
  port_ = ServerProcess::FreePort();
  // auth.require on "/" makes every request need the user's login, and the access log format "%m
  // %U %s" gives lines such as "PUT /a.JPG 201" for requests().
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

// -D keeps lighttpd in the foreground as the child of timeout, so ServerProcess follows and ends
// it.
QString WebDavServer::start() {
  // timeout ends the server after five minutes even when the test dies.
  const QString trouble = process_.start(QStringLiteral("timeout"),
                                         {QStringLiteral("300"), QStringLiteral("lighttpd"), QStringLiteral("-D"),
                                          QStringLiteral("-f"), root_.filePath(QStringLiteral("lighttpd.conf"))},
                                         port_);
  // On failure, the reason gains the text of the configured error log; a log that cannot be read
  // adds nothing.
  if (trouble.isEmpty()) return {};
  QFile log(root_.filePath(QStringLiteral("error.log")));
  log.open(QIODevice::ReadOnly);
  return trouble + QLatin1Char(' ') + QString::fromLocal8Bit(log.readAll());
}

QString WebDavServer::folder() const { return root_.filePath(QStringLiteral("files")) + QLatin1Char('/'); }

// Only the user name goes into the URL; the client supplies the password. Port 0 means the
// server's own port.
QString WebDavServer::url(quint16 port) const {
  return QStringLiteral("http://%1@127.0.0.1:%2/").arg(QString::fromUtf8(user_)).arg(port ? port : port_);
}

// Each line of the access log is one served request; with no log yet, the list is empty.
QStringList WebDavServer::requests() const {
  QFile log(root_.filePath(QStringLiteral("access.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
