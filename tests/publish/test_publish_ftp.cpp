/*
 * Each case starts a local FTP server fixture with the chosen security, saves its URL as the
 * PublishTo setting and hands shots to a Publisher built with default options. Results are read
 * straight from the server's folder, and the Publisher's told signal is watched: it stays empty
 * when everything went well, and it carries the reason when it did not. init gives each case a
 * fresh TestEnvironment with a shots folder. cleanup drops SSL_CERT_FILE and then destroys the
 * server before the environment, so a trusted authority set by one case never reaches the next.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publisher.h"
#include "support/ftp_server.h"
#include "support/test_env.h"

using settings::Key;

// Publishing over FTP and FTPS (explicit TLS) to pyftpdlib, which the test runs on 127.0.0.1.
class PublishFtpTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyShotArrivesAndTheLatestIsReplaced_data();
  void everyShotArrivesAndTheLatestIsReplaced();
  // Over explicit TLS, with a certificate that no authority the system trusts signed.
  void aCertificateThatIsNotTrustedIsRefused();

 private:
  // Saves the started server's url() as PublishTo, so the Publisher each case makes afterwards
  // sends there.
  void startServer(FtpServer::Security security, const QByteArray& user = {}, const QByteArray& password = {});
  // Writes a 200000-byte shot filled with 'a' + index, so index 1 gives all 'b' and index 2 all
  // 'c'. The name carries the index as the minute.
  QString shot(int index);
  // Hidden files are listed too, so a leftover partial upload under a dotted name would show up in
  // the comparisons. Sorting by name fixes the order that the checks index into.
  QStringList onServer() const { return QDir(server_->folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<FtpServer> server_;
};

void PublishFtpTest::init() {
  // When the fixture reports something missing, the case is skipped with that reason instead of
  // failing.
  if (const QString missing = FtpServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
}

void PublishFtpTest::cleanup() {
  // Only the TLS row sets this. It is cleared before the next case, so later cases trust only what
  // the system trusts.
  qunsetenv("SSL_CERT_FILE");
  server_.reset();
  env_.reset();
}

void PublishFtpTest::startServer(FtpServer::Security security, const QByteArray& user, const QByteArray& password) {
  server_ = std::make_unique<FtpServer>(security, user, password);
  const QString trouble = server_->start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  settings::SaveSetting(Key::PublishTo, server_->url());
}

QString PublishFtpTest::shot(int index) {
  // The index is padded to two digits with '0', so 1 becomes "01" and the file is "SS 2026-12-12
  // 16-01-00.JPG".
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  // qFatal ends the whole run, not just this case, when the shot cannot be written.
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray(200000, char('a' + index)));
  return path;
}

void PublishFtpTest::everyShotArrivesAndTheLatestIsReplaced_data() {
  QTest::addColumn<bool>("tls");
  // The two rows cover plain FTP logged in anonymously and explicit TLS logged in as "cam".
  QTest::addColumn<QByteArray>("user");  // empty: anonymous
  QTest::newRow("ftp, anonymous") << false << QByteArray();
  QTest::newRow("ftps, password") << true << QByteArray("cam");
}

void PublishFtpTest::everyShotArrivesAndTheLatestIsReplaced() {
  QFETCH(bool, tls);
  QFETCH(QByteArray, user);
  // The password is passed in both rows. In the anonymous row the user is empty.
  startServer(tls ? FtpServer::Security::Tls : FtpServer::Security::Plain, user, "pa55 word");
  // Trusts the authority that signed this server's certificate, which no system authority signed.
  if (tls) qputenv("SSL_CERT_FILE", QFile::encodeName(server_->authority()));
  if (!user.isEmpty()) {
    const QString path = env_->root() + "/password";
    QFile password(path);
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("pa55 word\n");
    password.close();
    // The password file is made readable and writable by its owner only before it is named in the
    // settings.
    QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    settings::SaveSetting(Key::PublishPasswordFile, path);
  }
  // "Both" sends each shot under its own name and also as latest.jpg, which is why three files are
  // expected on the server.
  settings::SaveSetting(Key::PublishWhat, "Both");
  Publisher publisher({});
  QSignalSpy told(&publisher, &Publisher::told);
  // Reads latest.jpg, or returns an empty array while the file is absent, so the retrying compare
  // keeps polling instead of failing.
  const auto latest = [&] {
    QFile file(server_->folder() + "latest.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (int i = 1; i <= 2; ++i) {
    // Shot 1 must show up as latest.jpg (all 'b') before shot 2 is published. Shot 2 then must
    // replace it (all 'c').
    publisher.publish(shot(i), {});
    // The second replaces the first.
    QTRY_COMPARE_WITH_TIMEOUT(latest(), QByteArray(200000, char('a' + i)), 30000);
  }
  // The default name sort is case-sensitive, so "SS ..." sorts before "latest.jpg". No hidden
  // partial file may remain.
  QTRY_COMPARE_WITH_TIMEOUT(onServer(), (QStringList{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG", "latest.jpg"}), 30000);
  for (int i = 1; i <= 2; ++i) {
    // Relies on the sorted listing: entries 0 and 1 are shots 1 and 2 in order.
    QFile file(server_->folder() + onServer()[i - 1]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(200000, char('a' + i)));
  }
  // On failure, prints the details (second argument) of the first told emission.
  QVERIFY2(told.isEmpty(), qPrintable(told.value(0).value(1).toString()));
}

void PublishFtpTest::aCertificateThatIsNotTrustedIsRefused() {
  // No SSL_CERT_FILE is set here, so the test authority that signed the server's certificate is
  // not trusted.
  startServer(FtpServer::Security::Tls);
  Publisher publisher({});
  QSignalSpy told(&publisher, &Publisher::told);
  publisher.publish(shot(1), {});
  // The refusal must be told exactly once within 30 s.
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 30000);
  const QString details = told.value(0).value(1).toString();
  // The details must name the certificate as the reason.
  QVERIFY2(details.contains("certificate"), qPrintable(details));
  QCOMPARE(onServer(), QStringList());
  // The server's own record must hold no upload, not even one that was later removed.
  QCOMPARE(server_->uploads(), QStringList());
}

QTEST_GUILESS_MAIN(PublishFtpTest)
#include "test_publish_ftp.moc"
