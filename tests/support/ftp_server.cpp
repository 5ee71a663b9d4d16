/*
 * Runs a throwaway FTP server for tests. The constructor builds a temporary tree holding the
 * upload folder and, for TLS, a private certificate authority and a server certificate, made with
 * the openssl command line. start() passes the server script its port, folders, hold limit,
 * optional user and certificate, and sends the password on standard input. The port is picked once
 * in the constructor, so stop() followed by start() gives the same address. The other methods only
 * read files in the temporary tree: the held marker, the uploads log and the authority's
 * certificate.
 */
#include "support/ftp_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A file that cannot be opened, or a short write, ends the whole test run through qFatal rather
// than returning an error.
void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

// True only when the program starts, ends by itself within a minute and exits with status 0. A
// program that is not installed never runs, so waitForFinished returns false. Standard error is
// merged into the output, so the caller gets the tool's own complaint.
bool Runs(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (output) *output = process.readAll();
  return ran;
}

// For steps that must succeed: a failure aborts the run and prints the program's merged output.
void Run(const QString& program, const QStringList& arguments) {
  QByteArray output;
  if (!Runs(program, arguments, &output)) qFatal("%s failed: %s", qPrintable(program), output.constData());
}

}  // namespace

// Imports the modules in a child interpreter, so the check uses the same Python that start() will
// run the script with. It then looks for the openssl tool that the TLS constructor calls.
QString FtpServer::missing() {
  if (!Runs(ServerProcess::Python(), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib, OpenSSL")})) {
    return QStringLiteral("python3 with pyftpdlib and OpenSSL is not installed (Debian packages python3-pyftpdlib, python3-openssl)");
  }
  if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
    return QStringLiteral("openssl is not installed (Debian package openssl)");
  }
  return {};
}

FtpServer::FtpServer(Security security, const QByteArray& user, const QByteArray& password)
    : security_(security), user_(user), password_(password) {
  // The server's home is root/ftp, and uploads land in its up subfolder, which url() names as
  // /up/.
  QDir(root_.path()).mkpath(QStringLiteral("ftp/up"));
  // A port that is free now; kept for every start, so that a restart is the same server.
  port_ = ServerProcess::FreePort();
  if (security_ == Security::Tls) {
    const QString ca = root_.filePath(QStringLiteral("ca"));
    const QString server = root_.filePath(QStringLiteral("server"));
    Run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                    "/CN=Test authority", "-keyout", ca + ".key", "-out", ca + ".pem"});
    Run(QStringLiteral("openssl"), {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                                    server + ".key", "-out", server + ".csr"});
    Write(server + QStringLiteral(".ext"), "subjectAltName=IP:127.0.0.1\n");
    Run(QStringLiteral("openssl"), {"x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                                    "-CAcreateserial", "-days", "2", "-extfile", server + ".ext", "-out", server + ".pem"});
  }
}

QString FtpServer::start() {
  QStringList arguments{ServerProcess::Script(QStringLiteral("ftp_server.py")),
                        QStringLiteral("--port"), QString::number(port_),
                        QStringLiteral("--home"), root_.filePath(QStringLiteral("ftp")),
                        QStringLiteral("--log"), root_.filePath(QStringLiteral("uploads.log")),
                        QStringLiteral("--hold-after"), QString::number(holdAfter_),
                        QStringLiteral("--held"), root_.filePath(QStringLiteral("held"))};
  // A marker left over from an earlier run would make holding() true before this run has held
  // anything, so it is removed before the server starts.
  QFile::remove(root_.filePath(QStringLiteral("held")));
  if (!user_.isEmpty()) arguments << QStringLiteral("--user") << QString::fromUtf8(user_);
  if (security_ == Security::Tls) {
    arguments << QStringLiteral("--certificate") << root_.filePath(QStringLiteral("server.pem"))
              << QStringLiteral("--key") << root_.filePath(QStringLiteral("server.key"));
  }
  // The password goes on standard input, where no other process sees it.
  return process_.start(ServerProcess::Python(), arguments, port_, password_ + '\n');
}

// True once the held file exists. That is the path passed to the script as --held, and start()
// clears it.
bool FtpServer::holding() const { return QFileInfo::exists(root_.filePath(QStringLiteral("held"))); }

QString FtpServer::folder() const { return root_.filePath(QStringLiteral("ftp/up")) + QLatin1Char('/'); }

QString FtpServer::url() const {
  return QStringLiteral("%1://%2@127.0.0.1:%3/up/")
      .arg(security_ == Security::Tls ? QStringLiteral("ftps") : QStringLiteral("ftp"))
      .arg(user_.isEmpty() ? QStringLiteral("anonymous") : QString::fromUtf8(user_))
      .arg(port_);
}

QString FtpServer::authority() const { return root_.filePath(QStringLiteral("ca.pem")); }

// The log has one name per line. A log that does not exist yet gives an empty list, and blank
// lines, such as the one after the final newline, are skipped.
QStringList FtpServer::uploads() const {
  QFile log(root_.filePath(QStringLiteral("uploads.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
