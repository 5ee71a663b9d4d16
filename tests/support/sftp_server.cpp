/*
 * Sets up an sshd for SFTP in a temporary folder. The constructor makes a host key, makes the
 * user's ed25519 key in $HOME/.ssh when it is absent, appends its public half to authorized_keys,
 * and writes an sshd_config that points at those files and the chosen port. start() runs sshd
 * through ServerProcess under a 300 s timeout; url() and trust() give a client what it needs to
 * connect and to accept the host key. missing() checks what is needed, and the helpers here end
 * the test with qFatal on any failure.
 */
#include "support/sftp_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace {

const char* const kSshd = "/usr/sbin/sshd";

// Output is merged so that the qFatal message shows everything ssh-keygen wrote; a run over 30 s,
// a crash or a nonzero exit code ends the test.
void MakeKey(const QString& path) {
  QProcess keygen;
  keygen.setProcessChannelMode(QProcess::MergedChannels);
  keygen.start(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", path});
  if (!keygen.waitForFinished(30000) || keygen.exitStatus() != QProcess::NormalExit || keygen.exitCode() != 0) {
    qFatal("ssh-keygen failed: %s", keygen.readAll().constData());
  }
}

QByteArray Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  return file.readAll();
}

// Appends rather than replaces, so keys or known hosts already in the file stay.
void Append(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::Append) || file.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

QString SftpServer::missing() {
  if (!QFileInfo::exists(QString::fromLatin1(kSshd))) return QStringLiteral("sshd is not installed (Debian package openssh-server)");
  if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty()) {
    return QStringLiteral("ssh-keygen is not installed (Debian package openssh-client)");
  }
  // sshd started by root needs its privilege separation folder, which its service makes.
  if (!QFileInfo::exists(QStringLiteral("/run/sshd")) && (::getuid() != 0 || !QDir().mkpath(QStringLiteral("/run/sshd")))) {
    return QStringLiteral("sshd's folder /run/sshd is missing and cannot be made");
  }
  return {};
}

// The port is picked once here and written into the config, so each start() listens on the same
// port.
SftpServer::SftpServer() : home_(QDir::homePath() + QStringLiteral("/.ssh/")), port_(ServerProcess::FreePort()) {
  QDir().mkpath(folder());
  QDir().mkpath(home_);
  MakeKey(root_.filePath(QStringLiteral("host_key")));
  // An existing user key is kept; its public half is read from id_ed25519.pub beside it.
  if (!QFileInfo::exists(home_ + QStringLiteral("id_ed25519"))) MakeKey(home_ + QStringLiteral("id_ed25519"));
  Append(home_ + QStringLiteral("authorized_keys"), Read(home_ + QStringLiteral("id_ed25519.pub")));
  // StrictModes no lets sshd use key files in the temporary folder whatever their permissions;
  // with PAM, passwords and keyboard-interactive off, only the authorized key logs in, and
  // internal-sftp serves SFTP inside sshd.
  const QString config = QStringLiteral(
      "ListenAddress 127.0.0.1:%1\nHostKey %2\nAuthorizedKeysFile %3\nStrictModes no\nUsePAM no\n"
      "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
      "PidFile none\nSubsystem sftp internal-sftp\n")
      .arg(port_)
      .arg(root_.filePath(QStringLiteral("host_key")), home_ + QStringLiteral("authorized_keys"));
  Append(root_.filePath(QStringLiteral("sshd_config")), config.toUtf8());
}

// -D keeps sshd in the foreground as the child of timeout, so ServerProcess sees its lifetime, and
// -e sends its log to standard error, where start() reads it for a failure reason.
QString SftpServer::start() {
  // timeout ends the server after five minutes even when the test dies.
  return process_.start(QStringLiteral("timeout"),
                        {QStringLiteral("300"), QString::fromLatin1(kSshd), QStringLiteral("-D"), QStringLiteral("-e"),
                         QStringLiteral("-f"), root_.filePath(QStringLiteral("sshd_config"))},
                        port_);
}

QString SftpServer::folder() const { return root_.filePath(QStringLiteral("server files")) + QLatin1Char('/'); }

// Starts from a file URL of the served folder so that its path is encoded, then sets scheme, host,
// port and the login name of the current user; port 0 means the server's own port, and without a
// passwd entry the user name stays empty.
QString SftpServer::url(quint16 port) const {
  const passwd* user = ::getpwuid(::getuid());
  QUrl to(QUrl::fromLocalFile(folder()));
  to.setScheme(QStringLiteral("sftp"));
  to.setHost(QStringLiteral("127.0.0.1"));
  to.setPort(port ? port : port_);
  to.setUserName(user ? QString::fromLocal8Bit(user->pw_name) : QString());
  return to.toString();
}

QString SftpServer::hostKey() const { return root_.filePath(QStringLiteral("host_key.pub")); }

void SftpServer::trust(quint16 port) const {
  const QString line = QStringLiteral("[127.0.0.1]:%1 %2\n")
                           .arg(port ? port : port_)
                           .arg(QString::fromUtf8(Read(hostKey())).section(QLatin1Char(' '), 0, 1));
  Append(home_ + QStringLiteral("known_hosts"), line.toUtf8());
}
