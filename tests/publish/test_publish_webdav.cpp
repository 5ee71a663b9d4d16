/*
 * Runs the publisher against a WebDAV server on the local machine that logs every request, and
 * checks uploads and their hidden temporary names, the backlog after an outage, a refused login,
 * and PublishNow for a single film. init() skips when the server cannot run, starts it with a user
 * and a password, saves its URL as the place to publish to and writes the password file. start()
 * builds a publisher with a short first retry and hangs spies on its told and stateChanged
 * signals, which told() and lastState() then read. cleanup() drops the spies before the server and
 * the environment.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publish_now.h"
#include "publish/publisher.h"
#include "support/test_env.h"
#include "support/webdav_server.h"

using settings::Key;

// Publishing to a WebDAV server (PUT, then MOVE into place) that the test runs on 127.0.0.1.
class PublishWebDavTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyShotArrivesAndTheLatestIsReplacedInPlace();
  void anOutageThenRecoverySendsTheBacklogOldestFirst();
  void aRefusedLoginIsToldOnce();
  void aFilmPublishedAtOnceArrivesOrStopsAtARefusedLogin_data();
  void aFilmPublishedAtOnceArrivesOrStopsAtARefusedLogin();

 private:
  std::unique_ptr<Publisher> start();
  QString shot(int index);
  QDateTime taken(int index) const { return QDateTime(QDate(2026, 12, 12), QTime(16, index)); }
  void usePassword(const QByteArray& password);
  QStringList onServer() const { return QDir(server_->folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QStringList requests(const QString& method) const;
  QStringList told() const;
  // An empty state before the first signal, so polling conditions can read it at once.
  PublishState lastState() const { return states_->isEmpty() ? PublishState{} : states_->last().value(0).value<PublishState>(); }

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<WebDavServer> server_;
  std::unique_ptr<QSignalSpy> toldSpy_;
  std::unique_ptr<QSignalSpy> states_;
};

void PublishWebDavTest::init() {
  if (const QString missing = WebDavServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
  server_ = std::make_unique<WebDavServer>("cam", "pa55 word");
  const QString trouble = server_->start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  settings::SaveSetting(Key::PublishTo, server_->url());
  usePassword("pa55 word");
}

void PublishWebDavTest::cleanup() {
  states_.reset();
  toldSpy_.reset();
  server_.reset();
  env_.reset();
}

// The password goes into a file of its own with a closing newline, and the setting points to that
// file.
void PublishWebDavTest::usePassword(const QByteArray& password) {
  const QString path = env_->root() + "/password";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(password + "\n");
  file.close();
  // Owner read and write only; the local folder tests show a file others may read is refused.
  QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  settings::SaveSetting(Key::PublishPasswordFile, path);
}

// A 200 ms first retry lets the outage tests see several tries within their timeouts.
std::unique_ptr<Publisher> PublishWebDavTest::start() {
  Publisher::Options options;
  options.firstRetry = std::chrono::milliseconds(200);
  auto publisher = std::make_unique<Publisher>(options);
  // The spies are made anew for each publisher, so told() and lastState() see only the newest one.
  toldSpy_ = std::make_unique<QSignalSpy>(publisher.get(), &Publisher::told);
  states_ = std::make_unique<QSignalSpy>(publisher.get(), &Publisher::stateChanged);
  return publisher;
}

QString PublishWebDavTest::shot(int index) {
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  // Large enough to take more than one write on the way.
  file.write(QByteArray(300000, char('a' + index)));
  return path;
}

// Keeps the second space-separated field, the path, of each logged line that starts with the
// method and a space.
QStringList PublishWebDavTest::requests(const QString& method) const {
  QStringList paths;
  for (const QString& line : server_->requests()) {
    if (line.startsWith(method + ' ')) paths << line.section(' ', 1, 1);
  }
  return paths;
}

QStringList PublishWebDavTest::told() const {
  QStringList lines;
  // Joins the summary and the details with " | " so one check can look at both.
  for (const QList<QVariant>& arguments : *toldSpy_) lines << arguments.value(0).toString() + " | " + arguments.value(1).toString();
  return lines;
}

void PublishWebDavTest::everyShotArrivesAndTheLatestIsReplacedInPlace() {
  settings::SaveSetting(Key::PublishWhat, "Both");
  const std::unique_ptr<Publisher> publisher = start();
  const auto latest = [&] {
    QFile file(server_->folder() + "latest.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (int i = 1; i <= 3; ++i) {
    // taken(i) is 16:0i, matching the shot's name.
    publisher->publish(shot(i), taken(i));
    // Each latest picture goes, not only the newest of a burst.
    QTRY_COMPARE_WITH_TIMEOUT(latest(), QByteArray(300000, char('a' + i)), 30000);
  }
  const QStringList expected{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG", "SS 2026-12-12 16-03-00.JPG",
                             "latest.jpg"};
  QTRY_COMPARE_WITH_TIMEOUT(onServer(), expected, 30000);
  for (int i = 1; i <= 3; ++i) {
    QFile file(server_->folder() + expected[i - 1]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(300000, char('a' + i)));
  }
  // Every picture was written under a hidden name and moved into place; nothing was ever
  // written under a final name.
  QTRY_COMPARE_WITH_TIMEOUT(requests("MOVE").size(), 6, 10000);
  // Every PUT goes to a dot-name ending in .part; the six MOVEs above are three shots and three
  // latest pictures.
  for (const QString& put : requests("PUT")) QVERIFY2(QFileInfo(put).fileName().startsWith('.') && put.endsWith(".part"), qPrintable(put));
  // Three PUTs to the latest picture's temporary name, one for each shot.
  QCOMPARE(requests("PUT").count("/.latest.jpg.part"), 3);
  QCOMPARE(told(), QStringList());
}

void PublishWebDavTest::anOutageThenRecoverySendsTheBacklogOldestFirst() {
  // The server is down before the publisher starts, so the first tries fail.
  server_->stop();
  const std::unique_ptr<Publisher> publisher = start();
  for (int i = 1; i <= 4; ++i) publisher->publish(shot(i), taken(i));
  // All four stay waiting while the failure is shown.
  QTRY_VERIFY_WITH_TIMEOUT(lastState().failure == "server not reachable" && lastState().waiting == 4, 30000);
  // Waits for many state changes, time enough for several tries, before checking that the outage
  // was told only once.
  QTRY_VERIFY_WITH_TIMEOUT(states_->size() >= 8, 30000);
  QCOMPARE(told().size(), 1);
  QVERIFY2(told()[0].contains("server not reachable") && told()[0].contains("127.0.0.1"), qPrintable(told()[0]));
  // The login name does not show in front of the host.
  QVERIFY2(!told()[0].contains("cam@"), qPrintable(told()[0]));

  const QString trouble = server_->start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  QTRY_COMPARE_WITH_TIMEOUT(onServer().size(), 4, 60000);
  QTRY_COMPARE_WITH_TIMEOUT(requests("MOVE").size(), 4, 10000);
  // MOVE is logged with its source, the hidden temporary name with spaces as %20; the sources come
  // in the order the shots were taken.
  QCOMPARE(requests("MOVE"), (QStringList{"/.SS%202026-12-12%2016-01-00.JPG.part", "/.SS%202026-12-12%2016-02-00.JPG.part",
                                          "/.SS%202026-12-12%2016-03-00.JPG.part", "/.SS%202026-12-12%2016-04-00.JPG.part"}));
  QTRY_COMPARE_WITH_TIMEOUT(told().size(), 2, 20000);
  // Recovery is told a second and last time.
  QVERIFY2(told()[1].contains("works again"), qPrintable(told()[1]));
  QCOMPARE(lastState().failure, QString());
}

void PublishWebDavTest::aRefusedLoginIsToldOnce() {
  // A password the server will not take.
  usePassword("wrong");
  const std::unique_ptr<Publisher> publisher = start();
  for (int i = 1; i <= 3; ++i) publisher->publish(shot(i), taken(i));
  QTRY_VERIFY_WITH_TIMEOUT(lastState().failure == "login refused", 30000);
  // Tried again and again meanwhile, told once.
  QTRY_VERIFY_WITH_TIMEOUT(requests("PUT").size() >= 3, 30000);
  QCOMPARE(told().size(), 1);
  // The HTTP status 401 is named; the password is not.
  QVERIFY2(told()[0].contains("login refused") && told()[0].contains("401"), qPrintable(told()[0]));
  QVERIFY(!told()[0].contains("wrong"));
  QCOMPARE(onServer(), QStringList());
  // Nothing arrived, so all three still wait.
  QCOMPARE(lastState().waiting, 3);
}

void PublishWebDavTest::aFilmPublishedAtOnceArrivesOrStopsAtARefusedLogin_data() {
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<QString>("failure");  // the start of what is returned; "" when the film arrived
  QTest::newRow("the right password") << QByteArray("pa55 word") << "";
  QTest::newRow("a wrong password") << QByteArray("wrong") << "login refused: ";
}

// Publishing a film at once (the command line's way): a refused login is final, as trying
// again would not mend it.
void PublishWebDavTest::aFilmPublishedAtOnceArrivesOrStopsAtARefusedLogin() {
  QFETCH(QByteArray, password);
  QFETCH(QString, failure);
  usePassword(password);
  const QString film = env_->root() + "/shots/night.webm";
  QFile file(film);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(300000, 'f'));
  file.close();
  PublishNowOptions options;
  // A 10 ms first retry keeps any retry short, though neither row expects one.
  options.firstRetry = std::chrono::milliseconds(10);
  int notices = 0;
  // Never set here, so nothing stops the publishing from outside.
  const std::atomic<bool> stop{false};
  const std::optional<QString> result =
      PublishNow(film, options, stop, [&](const QString&, std::chrono::milliseconds) { ++notices; });
  // Neither row tries again: the right password works at once, and a refused login is final.
  QCOMPARE(notices, 0);
  if (failure.isEmpty()) {
    // No value means the film arrived; otherwise its message is shown.
    QVERIFY2(!result, qPrintable(result.value_or("")));
    // Under its own name, with no temporary file left beside it.
    QCOMPARE(onServer(), QStringList{"night.webm"});
    QFile arrived(server_->folder() + "night.webm");
    QVERIFY(arrived.open(QIODevice::ReadOnly));
    QCOMPARE(arrived.readAll(), QByteArray(300000, 'f'));
    return;
  }
  QVERIFY(result);
  // The message starts with the failure, names the 401 and not the password.
  QVERIFY2(result->startsWith(failure) && result->contains("401"), qPrintable(*result));
  QVERIFY(!result->contains("wrong"));
  // The refused film did not reach the server.
  QCOMPARE(onServer(), QStringList());
}

QTEST_GUILESS_MAIN(PublishWebDavTest)
#include "test_publish_webdav.moc"
