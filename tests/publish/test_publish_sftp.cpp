#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <optional>

#include <unistd.h>

#include "core/settings.h"
#include "publish/publisher.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// Runs a program to its end; its standard output, or nothing when it failed.
std::optional<QString> Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return std::nullopt;
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Publishing over SFTP to OpenSSH's sshd, which the test runs on 127.0.0.1 with a host key,
// and a key of the user, that it makes itself.
class PublishSftpTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyShotArrivesAndTheLatestIsReplaced();
  void aHostThatIsNotKnownIsRefusedWithItsFingerprint_data();
  void aHostThatIsNotKnownIsRefusedWithItsFingerprint();

 private:
  QString shot(int index);
  QStringList onServer() const { return QDir(files()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QString files() const { return env_->root() + "/server files/"; }
  QString ssh() const { return env_->home() + "/.ssh/"; }

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<QProcess> sshd_;
  quint16 port_ = 0;
  QString hostKeyLine_;  // the server's public key, as known_hosts holds it after the host
};

void PublishSftpTest::init() {
  if (!QFileInfo::exists("/usr/sbin/sshd")) QSKIP("sshd is not installed (Debian package openssh-server)");
  if (QStandardPaths::findExecutable("ssh-keygen").isEmpty()) QSKIP("ssh-keygen is not installed (Debian package openssh-client)");
  // sshd started by root needs its privilege separation folder, which its service makes.
  if (!QFileInfo::exists("/run/sshd") && (::getuid() != 0 || !QDir().mkpath("/run/sshd"))) {
    QSKIP("sshd's folder /run/sshd is missing and cannot be made");
  }
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
  QVERIFY(QDir().mkpath(files()));
  QVERIFY(QDir().mkpath(ssh()));
  const QString host = env_->root() + "/host_key";
  QVERIFY(Output("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", host}).has_value());
  QVERIFY(Output("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", ssh() + "id_ed25519"}).has_value());
  QVERIFY(QFile::copy(ssh() + "id_ed25519.pub", env_->root() + "/authorized_keys"));
  QFile hostPublic(host + ".pub");
  QVERIFY(hostPublic.open(QIODevice::ReadOnly));
  hostKeyLine_ = QString::fromUtf8(hostPublic.readAll()).section(' ', 0, 1);
  QTcpServer probe;
  QVERIFY(probe.listen(QHostAddress::LocalHost));
  port_ = probe.serverPort();
  probe.close();
  const QString config = env_->root() + "/sshd_config";
  QFile file(config);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QString("ListenAddress 127.0.0.1:%1\nHostKey %2\nAuthorizedKeysFile %3\nStrictModes no\nUsePAM no\n"
                     "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                     "PidFile none\nSubsystem sftp internal-sftp\n")
                 .arg(port_)
                 .arg(host, env_->root() + "/authorized_keys")
                 .toUtf8());
  file.close();
  sshd_ = std::make_unique<QProcess>();
  sshd_->setProcessChannelMode(QProcess::MergedChannels);
  // timeout ends the server after five minutes even when the test dies.
  sshd_->start("timeout", {"300", "/usr/sbin/sshd", "-D", "-e", "-f", config});
  QVERIFY(sshd_->waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT([&] {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    return socket.waitForConnected(1000);
  }(), 20000);
  const QString user = Output("id", {"-un"}).value_or("").trimmed();
  QUrl to(QUrl::fromLocalFile(files()));
  to.setScheme("sftp");
  to.setHost("127.0.0.1");
  to.setPort(port_);
  to.setUserName(user);
  settings::SaveSetting(Key::PublishTo, to.toString());
}

void PublishSftpTest::cleanup() {
  if (sshd_) {
    sshd_->terminate();
    if (!sshd_->waitForFinished(10000)) sshd_->kill();
    sshd_->waitForFinished();
  }
  sshd_.reset();
  env_.reset();
}

QString PublishSftpTest::shot(int index) {
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray(200000, char('a' + index)));
  return path;
}

void PublishSftpTest::everyShotArrivesAndTheLatestIsReplaced() {
  QFile known(ssh() + "known_hosts");
  QVERIFY(known.open(QIODevice::WriteOnly));
  known.write(QString("[127.0.0.1]:%1 %2\n").arg(port_).arg(hostKeyLine_).toUtf8());
  known.close();
  settings::SaveSetting(Key::PublishWhat, "Both");
  Publisher publisher({});
  QSignalSpy told(&publisher, &Publisher::told);
  const auto latest = [&] {
    QFile file(files() + "latest.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (int i = 1; i <= 2; ++i) {
    publisher.publish(shot(i), {});
    // The second replaces the first.
    QTRY_COMPARE_WITH_TIMEOUT(latest(), QByteArray(200000, char('a' + i)), 30000);
  }
  QTRY_COMPARE_WITH_TIMEOUT(onServer(), (QStringList{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG", "latest.jpg"}), 30000);
  for (int i = 1; i <= 2; ++i) {
    QFile file(files() + onServer()[i - 1]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(200000, char('a' + i)));
  }
  QVERIFY2(told.isEmpty(), qPrintable(told.value(0).value(1).toString()));
}

void PublishSftpTest::aHostThatIsNotKnownIsRefusedWithItsFingerprint_data() {
  QTest::addColumn<bool>("anotherKey");  // known_hosts has another key for the server
  QTest::addColumn<QString>("reason");
  QTest::newRow("unknown") << false << "is not in known_hosts";
  QTest::newRow("changed") << true << "host key has changed";
}

void PublishSftpTest::aHostThatIsNotKnownIsRefusedWithItsFingerprint() {
  QFETCH(bool, anotherKey);
  QFETCH(QString, reason);
  if (anotherKey) {
    const QString other = env_->root() + "/other_key";
    QVERIFY(Output("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", other}).has_value());
    QFile key(other + ".pub");
    QVERIFY(key.open(QIODevice::ReadOnly));
    QFile known(ssh() + "known_hosts");
    QVERIFY(known.open(QIODevice::WriteOnly));
    known.write(QString("[127.0.0.1]:%1 %2\n").arg(port_).arg(QString::fromUtf8(key.readAll()).section(' ', 0, 1)).toUtf8());
  }
  // What ssh-keygen -l says of the server's key.
  const QString fingerprint = Output("ssh-keygen", {"-l", "-f", env_->root() + "/host_key.pub"}).value_or("").section(' ', 1, 1);
  QVERIFY(fingerprint.startsWith("SHA256:"));
  Publisher publisher({});
  QSignalSpy told(&publisher, &Publisher::told);
  publisher.publish(shot(1), {});
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 30000);
  const QString details = told.value(0).value(1).toString();
  QVERIFY2(details.contains(reason) && details.contains(fingerprint), qPrintable(details + " / " + fingerprint));
  QCOMPARE(onServer(), QStringList());
}

QTEST_GUILESS_MAIN(PublishSftpTest)
#include "test_publish_sftp.moc"
