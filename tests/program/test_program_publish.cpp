#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <algorithm>

#include "support/desktop_session.h"
#include "support/program_run.h"
#include "support/test_env.h"
#include "support/webdav_server.h"

// `tarnwick --headless` with the test picture, publishing every shot.
class ProgramPublishTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void publishesEveryShotIntoAFolder();
  void publishesToAServerThroughOutagesWithAServicesCredential();

 private:
  QString shots() const { return env_->root() + "/shots/"; }
  static QStringList shotsIn(const QString& folder) { return QDir(folder).entryList({"SS *"}, QDir::Files, QDir::Name); }
  static QByteArray bytesOf(const QString& path);

  std::unique_ptr<TestEnvironment> env_;
};

void ProgramPublishTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(shots()));
  env_->writeSettings({{"Camera", "test"}, {"OftenIndex", "1"}, {"Path", shots()}});
}

void ProgramPublishTest::cleanup() { env_.reset(); }

QByteArray ProgramPublishTest::bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramPublishTest::publishesEveryShotIntoAFolder() {
  const QString target = env_->root() + "/www/cam/";
  QVERIFY(QDir().mkpath(target));
  env_->writeSettings({{"PublishTo", QUrl::fromLocalFile(target).toString()}, {"PublishWhat", "Both"}});
  const std::unique_ptr<QProcess> program = StartWithoutDisplay({"--headless"});
  QVERIFY2(DesktopSession::waitFor([&] { return shotsIn(target).size() >= 3; }, 90),
           qPrintable(shotsIn(target).join(", ") + program->readAllStandardError()));
  const ProgramRun run = Terminate(*program);
  QCOMPARE(run.status, 0);
  for (const QString& name : shotsIn(target)) QCOMPARE(bytesOf(target + name), bytesOf(shots() + name));
  QVERIFY(!bytesOf(target + "latest.jpg").isEmpty());
  QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden).filter(".part"), QStringList());
  QVERIFY2(!run.err.contains("Publishing"), qPrintable(run.err));
}

// The password comes as a systemd credential; it is in no file, line or argument of ours.
// An outage is told once and once more when it is over, and the shots it held back follow.
void ProgramPublishTest::publishesToAServerThroughOutagesWithAServicesCredential() {
  if (const QString missing = WebDavServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  const QByteArray password = "Secr3t-Passw0rd";
  WebDavServer server("cam", password);
  QString trouble = server.start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  const QString credentials = env_->root() + "/credentials";
  QVERIFY(QDir().mkpath(credentials));
  QFile secret(credentials + "/tarnwick-publish");
  QVERIFY(secret.open(QIODevice::WriteOnly));
  secret.write(password + "\n");
  secret.close();
  QVERIFY(secret.setPermissions(QFile::ReadOwner));
  env_->writeSettings({{"PublishTo", server.url()}});
  QProcessEnvironment extra;
  extra.insert("CREDENTIALS_DIRECTORY", credentials);
  const std::unique_ptr<QProcess> program = StartWithoutDisplay({"--headless"}, extra);
  QString err;
  const auto readErr = [&] { err += QString::fromLocal8Bit(program->readAllStandardError()); };
  QVERIFY2(DesktopSession::waitFor([&] { return shotsIn(server.folder()).size() >= 2; }, 90),
           qPrintable(shotsIn(server.folder()).join(", ") + program->readAllStandardError()));
  QFile arguments(QString("/proc/%1/cmdline").arg(program->processId()));
  QVERIFY(arguments.open(QIODevice::ReadOnly));
  QVERIFY(!arguments.readAll().contains(password));
  QVERIFY(!bytesOf(env_->settingsFile()).contains(password));

  server.stop();
  QVERIFY2(DesktopSession::waitFor([&] {
             readErr();
             return err.contains("Publishing failed: server not reachable");
           }, 60),
           qPrintable(err));
  trouble = server.start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  QVERIFY2(DesktopSession::waitFor([&] {
             readErr();
             return err.contains(" works again.\n");
           }, 120),
           qPrintable(err));
  // Every shot taken until now reaches the server, the ones of the outage too.
  const QStringList taken = shotsIn(shots());
  QVERIFY2(DesktopSession::waitFor([&] {
             const QStringList there = shotsIn(server.folder());
             return std::all_of(taken.begin(), taken.end(), [&](const QString& name) { return there.contains(name); });
           }, 120),
           qPrintable(taken.join(", ") + " / " + shotsIn(server.folder()).join(", ")));
  const ProgramRun run = Terminate(*program);
  err += run.err;
  QCOMPARE(run.status, 0);
  QCOMPARE(err.count("Publishing failed"), 1);
  QVERIFY2(err.count("Publishing to " + server.url().remove("cam@") + " works again.") == 1, qPrintable(err));
  QVERIFY2(!err.contains(password), qPrintable(err));
  QVERIFY2(!err.contains("cam@"), qPrintable(err));
  for (const QString& name : taken) QCOMPARE(bytesOf(server.folder() + name), bytesOf(shots() + name));
}

QTEST_GUILESS_MAIN(ProgramPublishTest)
#include "test_program_publish.moc"
