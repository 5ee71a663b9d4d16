#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

#include "core/settings.h"
#include "publish/publisher.h"
#include "support/test_env.h"

using settings::Key;

// Publishing over FTP to vsftpd, which the test runs on 127.0.0.1 with an anonymous login
// that may upload and rename in one folder.
class PublishFtpTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyShotArrivesAndTheLatestIsReplaced();

 private:
  QString shot(int index);
  QString files() const { return env_->root() + "/ftp/up/"; }
  QStringList onServer() const { return QDir(files()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<QProcess> vsftpd_;
};

void PublishFtpTest::init() {
  const QString binary = QStandardPaths::findExecutable("vsftpd", {"/usr/sbin"});
  if (binary.isEmpty()) QSKIP("vsftpd is not installed (Debian package vsftpd)");
  // Anonymous sessions run as the user "ftp", which the package makes; starting it takes root.
  const passwd* ftp = ::getpwnam("ftp");
  if (!ftp || ::getuid() != 0) QSKIP("vsftpd's anonymous uploads need root and the user ftp");
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
  QVERIFY(QDir().mkpath(files()));
  // The user ftp passes through to its folder, which only it writes; the chroot above it is not writable.
  const auto passable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                    QFile::ReadOther | QFile::ExeOther;
  QVERIFY(QFile::setPermissions(env_->root(), passable));
  QVERIFY(QFile::setPermissions(env_->root() + "/ftp", passable));
  QVERIFY(::chown(QFile::encodeName(files()).constData(), ftp->pw_uid, ftp->pw_gid) == 0);
  QTcpServer probe;
  QVERIFY(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  const QString config = env_->root() + "/vsftpd.conf";
  QFile file(config);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QString("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\nanonymous_enable=YES\n"
                     "local_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                     "anon_root=%2\nno_anon_password=YES\nseccomp_sandbox=NO\nanon_umask=022\n")
                 .arg(port)
                 .arg(env_->root() + "/ftp")
                 .toUtf8());
  file.close();
  vsftpd_ = std::make_unique<QProcess>();
  vsftpd_->setProcessChannelMode(QProcess::MergedChannels);
  // timeout ends the server after five minutes even when the test dies.
  vsftpd_->start("timeout", {"300", binary, config});
  QVERIFY(vsftpd_->waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT([&] {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
  }(), 20000);
  settings::SaveSetting(Key::PublishTo, QString("ftp://anonymous@127.0.0.1:%1/up/").arg(port));
}

void PublishFtpTest::cleanup() {
  if (vsftpd_) {
    vsftpd_->terminate();
    if (!vsftpd_->waitForFinished(10000)) vsftpd_->kill();
    vsftpd_->waitForFinished();
  }
  vsftpd_.reset();
  env_.reset();
}

QString PublishFtpTest::shot(int index) {
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray(200000, char('a' + index)));
  return path;
}

void PublishFtpTest::everyShotArrivesAndTheLatestIsReplaced() {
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

QTEST_GUILESS_MAIN(PublishFtpTest)
#include "test_publish_ftp.moc"
