#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>

#include "publish/destination_check.h"
#include "support/test_env.h"
#include "support/webdav_server.h"

// The destination check against a real WebDAV server: the test file goes up and is removed
// again, and a refused login is named.
class PublishCheckWebDavTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void writesAndRemovesTheTestFile();
  void namesARefusedLogin();

 private:
  QString passwordFile(const QByteArray& password) const;

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<WebDavServer> server_;
};

void PublishCheckWebDavTest::init() {
  if (const QString missing = WebDavServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  env_ = std::make_unique<TestEnvironment>();
  server_ = std::make_unique<WebDavServer>("cam", "pa55 word");
  const QString trouble = server_->start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

void PublishCheckWebDavTest::cleanup() {
  server_.reset();
  env_.reset();
}

QString PublishCheckWebDavTest::passwordFile(const QByteArray& password) const {
  const QString path = env_->root() + "/password";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(password + "\n") < 0) qFatal("no password file");
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return path;
}

void PublishCheckWebDavTest::writesAndRemovesTheTestFile() {
  const std::atomic<bool> stop{false};
  const QString text = CheckDestination(QUrl(server_->url()), passwordFile("pa55 word"), {}, {}, stop);
  QCOMPARE(text, QString("It works: a test file was written to %1 and removed.")
                     .arg(QString(server_->url()).remove("cam@")));
  // The server writes its log when it gets to it.
  const auto methods = [this] {
    QStringList seen;
    for (const QString& request : server_->requests()) seen << request.section(' ', 0, 0);
    return seen;
  };
  QTRY_COMPARE_WITH_TIMEOUT(methods(), QStringList({"PUT", "MOVE", "DELETE"}), 20000);
  QCOMPARE(QDir(server_->folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void PublishCheckWebDavTest::namesARefusedLogin() {
  const std::atomic<bool> stop{false};
  const QString text = CheckDestination(QUrl(server_->url()), passwordFile("wrong"), {}, {}, stop);
  QVERIFY2(text.startsWith("The test failed: login refused.\n") && text.contains("401"), qPrintable(text));
  QVERIFY2(!text.contains("wrong"), qPrintable(text));
}

QTEST_GUILESS_MAIN(PublishCheckWebDavTest)
#include "test_publish_check_webdav.moc"
