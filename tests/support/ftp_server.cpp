#include "support/ftp_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

void Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    qFatal("%s failed: %s", qPrintable(program), process.readAll().constData());
  }
}

QString Vsftpd() { return QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {QStringLiteral("/usr/sbin")}); }

}  // namespace

QString FtpServer::missing() {
  if (Vsftpd().isEmpty()) return QStringLiteral("vsftpd is not installed (Debian package vsftpd)");
  if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
    return QStringLiteral("openssl is not installed (Debian package openssl)");
  }
  if (!::getpwnam("ftp") || ::getuid() != 0) return QStringLiteral("vsftpd's anonymous uploads need root and the user ftp");
  return {};
}

FtpServer::FtpServer(Security security) : security_(security) {
  const QString root = root_.path();
  QDir(root).mkpath(QStringLiteral("ftp/up"));
  // The user ftp passes through to its folder, which only it writes; the chroot above it is not writable.
  const auto passable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
  QFile::setPermissions(root, passable);
  QFile::setPermissions(root + QStringLiteral("/ftp"), passable);
  const passwd* ftp = ::getpwnam("ftp");
  if (!ftp || ::chown(QFile::encodeName(folder()).constData(), ftp->pw_uid, ftp->pw_gid) != 0) {
    qFatal("cannot give %s to the user ftp", qPrintable(folder()));
  }
  // A port that is free now; kept for every start, so that a restart is the same server.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  port_ = probe.serverPort();
  QByteArray config = "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" + QByteArray::number(port_) +
                      "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
                      "anon_upload_enable=YES\nanon_other_write_enable=YES\nanon_root=" +
                      QFile::encodeName(root + QStringLiteral("/ftp")) +
                      "\nno_anon_password=YES\nseccomp_sandbox=NO\nanon_umask=022\n"
                      "xferlog_enable=YES\nxferlog_std_format=NO\nvsftpd_log_file=" +
                      QFile::encodeName(root + QStringLiteral("/vsftpd.log")) + '\n';
  if (security_ == Security::Tls) {
    const QString ca = root + QStringLiteral("/ca");
    const QString server = root + QStringLiteral("/server");
    Run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                    "/CN=Test authority", "-keyout", ca + ".key", "-out", ca + ".pem"});
    Run(QStringLiteral("openssl"), {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                                    server + ".key", "-out", server + ".csr"});
    Write(server + QStringLiteral(".ext"), "subjectAltName=IP:127.0.0.1\n");
    Run(QStringLiteral("openssl"), {"x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                                    "-CAcreateserial", "-days", "2", "-extfile", server + ".ext", "-out", server + ".pem"});
    config += "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
              "require_ssl_reuse=NO\nstrict_ssl_read_eof=NO\nrsa_cert_file=" + QFile::encodeName(server + ".pem") +
              "\nrsa_private_key_file=" + QFile::encodeName(server + ".key") + '\n';
  }
  Write(root + QStringLiteral("/vsftpd.conf"), config);
}

FtpServer::~FtpServer() { stop(); }

QString FtpServer::start() {
  stop();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  // timeout ends the server after five minutes even when the test dies, and passes our
  // SIGTERM on to it.
  process_->start(QStringLiteral("timeout"), {QStringLiteral("300"), Vsftpd(), root_.filePath(QStringLiteral("vsftpd.conf"))});
  if (!process_->waitForStarted()) return QStringLiteral("timeout could not start: ") + process_->errorString();
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (socket.waitForConnected(1000)) return {};
    if (process_->state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  return QStringLiteral("vsftpd did not answer on port %1").arg(port_);
}

void FtpServer::stop() {
  if (!process_) return;
  process_->terminate();
  if (!process_->waitForFinished(10000)) {
    process_->kill();
    process_->waitForFinished();
  }
  process_.reset();
}

QString FtpServer::folder() const { return root_.filePath(QStringLiteral("ftp/up")) + QLatin1Char('/'); }

QString FtpServer::url() const {
  return QStringLiteral("%1://anonymous@127.0.0.1:%2/up/")
      .arg(security_ == Security::Tls ? QStringLiteral("ftps") : QStringLiteral("ftp"))
      .arg(port_);
}

QString FtpServer::authority() const { return root_.filePath(QStringLiteral("ca.pem")); }

QStringList FtpServer::uploads() const {
  QFile log(root_.filePath(QStringLiteral("vsftpd.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  // "... [ftp] OK UPLOAD: Client "127.0.0.1", "/up/.NAME.part", 200000 bytes, ..."
  static const QRegularExpression upload(QStringLiteral("OK UPLOAD: Client \"[^\"]*\", \"/up/([^\"]*)\""));
  QStringList names;
  for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (const QRegularExpressionMatch match = upload.match(line); match.hasMatch()) names << match.captured(1);
  }
  return names;
}
