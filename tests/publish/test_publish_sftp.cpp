/*
 * Runs the publisher against a real SFTP server on the local machine and checks that shots arrive
 * whole, that the latest picture is replaced in place, and that a host missing from known_hosts,
 * or known with another key, is refused with the server's fingerprint. init() skips the test when
 * the server cannot be run, builds a fresh environment with a shots folder, starts the server and
 * saves its URL as the place to publish to; cleanup() drops the server and then the environment.
 * Results are read from the server's folder and from the publisher's told signal, whose second
 * argument carries the details.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publisher.h"
#include "support/sftp_server.h"
#include "support/test_env.h"

using settings::Key;

// Publishing over SFTP to OpenSSH's sshd, which the test runs on 127.0.0.1 with a host key,
// and a key of the user, that it makes itself (support/sftp_server.h).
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
  // Sorted by name and with hidden files, so a temporary dot-file left on the server would show
  // up.
  QStringList onServer() const { return QDir(server_->folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  // Where known_hosts is written in the refusal test.
  QString ssh() const { return env_->home() + "/.ssh/"; }

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<SftpServer> server_;
};

void PublishSftpTest::init() {
  if (const QString missing = SftpServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
  server_ = std::make_unique<SftpServer>();
  const QString trouble = server_->start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  settings::SaveSetting(Key::PublishTo, server_->url());
}

void PublishSftpTest::cleanup() {
  server_.reset();
  env_.reset();
}

// Each shot is 200000 bytes of one letter, 'a' plus the index, so its bytes tell it apart; the
// minute in its name is the index in two digits, so 1 gives 16-01-00.
QString PublishSftpTest::shot(int index) {
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  // QVERIFY cannot return from a function that returns a string, so a failure here ends the run.
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray(200000, char('a' + index)));
  return path;
}

void PublishSftpTest::everyShotArrivesAndTheLatestIsReplaced() {
  // Makes the server's host key known; without this the host is refused, as the next test shows.
  server_->trust();
  settings::SaveSetting(Key::PublishWhat, "Both");
  // Default options, so retries run at the publisher's own pace.
  Publisher publisher({});
  QSignalSpy told(&publisher, &Publisher::told);
  // An empty array while latest.jpg is not there yet, so the QTRY below can keep polling.
  const auto latest = [&] {
    QFile file(server_->folder() + "latest.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  // For i = 2 the latest picture must hold 'c' bytes, the second shot's, over the first.
  for (int i = 1; i <= 2; ++i) {
    publisher.publish(shot(i), {});
    // The second replaces the first.
    QTRY_COMPARE_WITH_TIMEOUT(latest(), QByteArray(200000, char('a' + i)), 30000);
  }
  // The two shots under their own names and latest.jpg; no temporary file is left.
  QTRY_COMPARE_WITH_TIMEOUT(onServer(), (QStringList{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG", "latest.jpg"}), 30000);
  for (int i = 1; i <= 2; ++i) {
    // Uppercase 'S' sorts before lowercase 'l', so the first two names listed are the shots in
    // order.
    QFile file(server_->folder() + onServer()[i - 1]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(200000, char('a' + i)));
  }
  // Nothing may be told; if something was, its details are shown.
  QVERIFY2(told.isEmpty(), qPrintable(told.value(0).value(1).toString()));
}

void PublishSftpTest::aHostThatIsNotKnownIsRefusedWithItsFingerprint_data() {
  QTest::addColumn<bool>("anotherKey");  // known_hosts has another key for the server
  QTest::addColumn<QString>("reason");
  // Nothing in known_hosts at all, as no trust() call is made here.
  QTest::newRow("unknown") << false << "is not in known_hosts";
  QTest::newRow("changed") << true << "host key has changed";
}

void PublishSftpTest::aHostThatIsNotKnownIsRefusedWithItsFingerprint() {
  QFETCH(bool, anotherKey);
  QFETCH(QString, reason);
  // Writes a known_hosts line for the server's address and port that holds another key, so the
  // server's real key does not match it.
  if (anotherKey) {
    const QString other = env_->root() + "/other_key";
    QCOMPARE(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", other}), 0);
    QFile key(other + ".pub");
    QVERIFY(key.open(QIODevice::ReadOnly));
    QFile known(ssh() + "known_hosts");
    QVERIFY(known.open(QIODevice::WriteOnly));
    // section(' ', 0, 1) keeps the key type and key text of the .pub line and drops its comment;
    // the bracketed address with port is how OpenSSH writes a host on a port other than 22.
    known.write(QString("[127.0.0.1]:%1 %2\n").arg(server_->port()).arg(QString::fromUtf8(key.readAll()).section(' ', 0, 1)).toUtf8());
  }
  // What ssh-keygen -l says of the server's key.
  QProcess keygen;
  keygen.start("ssh-keygen", {"-l", "-f", server_->hostKey()});
  QVERIFY(keygen.waitForFinished(30000));
  // ssh-keygen -l prints the key size, the fingerprint, the comment and the type, split by spaces;
  // field 1 is the fingerprint.
  const QString fingerprint = QString::fromUtf8(keygen.readAllStandardOutput()).section(' ', 1, 1);
  QVERIFY(fingerprint.startsWith("SHA256:"));
  Publisher publisher({});
  QSignalSpy told(&publisher, &Publisher::told);
  publisher.publish(shot(1), {});
  // Exactly one thing is told, the refusal.
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 30000);
  const QString details = told.value(0).value(1).toString();
  QVERIFY2(details.contains(reason) && details.contains(fingerprint), qPrintable(details + " / " + fingerprint));
  // The refused shot did not reach the server.
  QCOMPARE(onServer(), QStringList());
}

QTEST_GUILESS_MAIN(PublishSftpTest)
#include "test_publish_sftp.moc"
