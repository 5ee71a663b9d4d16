/*
 * Each kind of target sits behind Destination's up() and down(): a local folder, an FTP or FTPS
 * server, or an SFTP or WebDAV server reached through a TcpRelay. This lets a case start the
 * Publisher while the target is away, bring it up later, or cut a transfer mid-file. make() picks
 * the kind from the row name, and missing() skips rows whose server tool is unavailable. Spies
 * record the Publisher's told and stateChanged signals. failures() reduces stateChanged to one
 * entry per failed try, keyed by its nextTry. The checks read the target's folder and, where the
 * target keeps a log, the list of completed writes under hidden ".name.part" names.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publisher.h"
#include "support/ftp_server.h"
#include "support/sftp_server.h"
#include "support/tcp_relay.h"
#include "support/test_env.h"
#include "support/webdav_server.h"

using settings::Key;

namespace {

// A destination of one kind that can go away and come back: what it holds and what it was
// sent, read from its own files and logs.
class Destination {
 public:
  virtual ~Destination() = default;
  virtual QString up() = 0;  // "" or why it did not start
  // Takes the target away. The case then expects the Publisher to fail and retry.
  virtual void down() = 0;
  virtual QString url() const = 0;
  virtual QString folder() const = 0;
  // Every file written to it completely, by the name it was written under, oldest first;
  // nothing when it keeps no log.
  virtual std::optional<QStringList> written() const = 0;
  // From the next up() on, the first file stops arriving after `bytes` (0: never), so that
  // down() cuts it mid-file; holding() says when it has come that far. Network kinds only.
  virtual void holdAfter(qint64) { qFatal("a folder has no connection to cut"); }
  // False unless overridden, which only network kinds do.
  virtual bool holding() const { return false; }
};

// The "published" folder does not exist until up() makes it. down() removes it with its contents.
class LocalFolder : public Destination {
 public:
  // An empty string means the folder exists. Otherwise the string names the folder that could not
  // be made.
  QString up() override { return QDir().mkpath(folder()) ? QString() : "cannot make " + folder(); }
  void down() override { QDir(folder()).removeRecursively(); }
  QString url() const override { return QUrl::fromLocalFile(folder()).toString(); }
  QString folder() const override { return root_.filePath("published") + '/'; }
  std::optional<QStringList> written() const override { return std::nullopt; }

 private:
  QTemporaryDir root_;
};

// The server is built with user "cam" and is not started, so the target starts away until up().
class Ftp : public Destination {
 public:
  explicit Ftp(FtpServer::Security security) : server_(security, "cam", "pa55 word") {
    // Its certificate is signed by an authority of the test's own.
    if (security == FtpServer::Security::Tls) qputenv("SSL_CERT_FILE", QFile::encodeName(server_.authority()));
  }
  // Undoes the constructor's SSL_CERT_FILE for the kinds that set it.
  ~Ftp() override { qunsetenv("SSL_CERT_FILE"); }
  QString up() override { return server_.start(); }
  void down() override { server_.stop(); }
  QString url() const override { return server_.url(); }
  QString folder() const override { return server_.folder(); }
  std::optional<QStringList> written() const override { return server_.uploads(); }
  void holdAfter(qint64 bytes) override { server_.holdAfter(bytes); }
  bool holding() const override { return server_.holding(); }

 private:
  FtpServer server_;
};

// Reached through a relay, which can hold a file mid-way; both go down and up together.
class Relayed : public Destination {
 public:
  // The relay is started only when the server came up, and it forwards to the server's own port.
  QString up() override {
    const QString trouble = serverUp();
    return trouble.isEmpty() ? relay_.start(serverPort()) : trouble;
  }
  void down() override {
    // The relay is stopped before the server, so no client stays connected through it.
    relay_.stop();
    serverDown();
  }
  void holdAfter(qint64 bytes) override { relay_.holdAfter(bytes); }
  bool holding() const override { return relay_.holding(); }

 protected:
  virtual QString serverUp() = 0;
  virtual void serverDown() = 0;
  virtual quint16 serverPort() const = 0;
  // The port the Publisher connects to. Subclasses put it in their url().
  quint16 relayPort() const { return relay_.port(); }

 private:
  TcpRelay relay_;
};

class Sftp : public Relayed {
 public:
  // Called with the relay's port, since that is where the Publisher reaches the server, not
  // serverPort().
  Sftp() { server_.trust(relayPort()); }
  QString url() const override { return server_.url(relayPort()); }
  QString folder() const override { return server_.folder(); }
  std::optional<QStringList> written() const override { return std::nullopt; }

 protected:
  QString serverUp() override { return server_.start(); }
  void serverDown() override { server_.stop(); }
  quint16 serverPort() const override { return server_.port(); }

 private:
  SftpServer server_;
};

class WebDav : public Relayed {
 public:
  QString url() const override { return server_.url(relayPort()); }
  QString folder() const override { return server_.folder(); }
  // Parses request log lines of the form "PUT /path status". Only those whose status starts with
  // '2' are kept, with the leading '/' dropped and percent-escapes decoded, so "/.SS%20...part"
  // becomes ".SS ...part".
  std::optional<QStringList> written() const override {
    QStringList names;
    for (const QString& line : server_.requests()) {
      // "PUT /.a.JPG.part 201": a PUT that was cut is not a file written.
      if (line.startsWith("PUT ") && line.section(' ', 2, 2).startsWith('2')) {
        names << QUrl::fromPercentEncoding(line.section(' ', 1, 1).mid(1).toUtf8());
      }
    }
    return names;
  }

 protected:
  QString serverUp() override { return server_.start(); }
  void serverDown() override { server_.stop(); }
  quint16 serverPort() const override { return server_.port(); }

 private:
  WebDavServer server_{"cam", "pa55 word"};
};

}  // namespace

// What publishing does when the destination is away or refuses us, against real servers
// that the test runs on 127.0.0.1.
class PublishOutagesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void aDestinationDownForAWhileGetsEveryShotOnceAfterwards_data();
  void aDestinationDownForAWhileGetsEveryShotOnceAfterwards();
  void aRefusedLoginIsToldOnceAndTriedEverMoreSlowly_data();
  void aRefusedLoginIsToldOnceAndTriedEverMoreSlowly();
  void aConnectionCutMidFileLeavesNoFileUnderTheFinalName_data();
  void aConnectionCutMidFileLeavesNoFileUnderTheFinalName();

 private:
  void writePassword(const QByteArray& password);
  static QString missing(const QString& kind);
  static std::unique_ptr<Destination> make(const QString& kind);
  std::unique_ptr<Publisher> startPublisher(std::chrono::milliseconds firstRetry);
  QString shot(int index, qsizetype size = 300000);
  QByteArray onServer(const QString& name) const;
  QStringList onServer() const { return QDir(destination_->folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QList<PublishState> failures() const;

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<Destination> destination_;
  std::unique_ptr<QSignalSpy> told_;
  std::unique_ptr<QSignalSpy> states_;
};

// Every case starts with the password the servers accept. The refusal case overwrites it.
void PublishOutagesTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
  writePassword("pa55 word");
}

void PublishOutagesTest::writePassword(const QByteArray& password) {
  const QString path = env_->root() + "/password";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(password + '\n');
  file.close();
  QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  settings::SaveSetting(Key::PublishPasswordFile, path);
}

// The spies go first, then the destination and its servers, then the environment.
void PublishOutagesTest::cleanup() {
  states_.reset();
  told_.reset();
  destination_.reset();
  env_.reset();
}

QString PublishOutagesTest::missing(const QString& kind) {
  // "ftp" and "ftps" use the same server tool. A folder needs none, so its row is never skipped.
  if (kind.startsWith("ftp")) return FtpServer::missing();
  if (kind == "sftp") return SftpServer::missing();
  if (kind == "webdav") return WebDavServer::missing();
  return {};
}

std::unique_ptr<Destination> PublishOutagesTest::make(const QString& kind) {
  if (kind == "ftp") return std::make_unique<Ftp>(FtpServer::Security::Plain);
  if (kind == "ftps") return std::make_unique<Ftp>(FtpServer::Security::Tls);
  if (kind == "sftp") return std::make_unique<Sftp>();
  if (kind == "webdav") return std::make_unique<WebDav>();
  // Any kind not named above, "folder" among them, becomes a local folder.
  return std::make_unique<LocalFolder>();
}

std::unique_ptr<Publisher> PublishOutagesTest::startPublisher(std::chrono::milliseconds firstRetry) {
  Publisher::Options options;
  options.firstRetry = firstRetry;
  auto publisher = std::make_unique<Publisher>(options);
  told_ = std::make_unique<QSignalSpy>(publisher.get(), &Publisher::told);
  states_ = std::make_unique<QSignalSpy>(publisher.get(), &Publisher::stateChanged);
  return publisher;
}

// Shots are 300000 bytes unless a size is given.
QString PublishOutagesTest::shot(int index, qsizetype size) {
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray(size, char('a' + index)));
  return path;
}

// Returns an empty array when the file is not there.
QByteArray PublishOutagesTest::onServer(const QString& name) const {
  QFile file(destination_->folder() + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<PublishState> PublishOutagesTest::failures() const {
  QList<PublishState> failing;
  for (const QList<QVariant>& arguments : *states_) {
    const PublishState state = arguments.value(0).value<PublishState>();
    // One state for each try: a shot queued meanwhile sends the same one again.
    if (!state.failure.isEmpty() && (failing.isEmpty() || failing.last().nextTry != state.nextTry)) failing << state;
  }
  return failing;
}

void PublishOutagesTest::aDestinationDownForAWhileGetsEveryShotOnceAfterwards_data() {
  QTest::addColumn<QString>("kind");
  // One row for each kind of target, the local folder included.
  for (const char* kind : {"folder", "ftp", "ftps", "sftp", "webdav"}) QTest::newRow(kind) << QString(kind);
}

void PublishOutagesTest::aDestinationDownForAWhileGetsEveryShotOnceAfterwards() {
  QFETCH(QString, kind);
  if (const QString trouble = missing(kind); !trouble.isEmpty()) QSKIP(qPrintable(trouble));
  // The destination is made but not brought up, so the first tries all fail.
  destination_ = make(kind);
  settings::SaveSetting(Key::PublishTo, destination_->url());
  const std::unique_ptr<Publisher> publisher = startPublisher(std::chrono::milliseconds(200));
  QStringList expected;
  for (int i = 1; i <= 4; ++i) {
    publisher->publish(shot(i), {});
    // Calling shot() again rewrites the same bytes and returns the same path, whose file name is
    // expected on the server.
    expected << QFileInfo(shot(i)).fileName();
  }
  // Down and tried several times meanwhile.
  QTRY_VERIFY_WITH_TIMEOUT(failures().size() >= 3, 60000);
  // All four shots are still waiting at the latest failed try.
  QCOMPARE(failures().last().waiting, 4);
  QCOMPARE(onServer(), QStringList());
  const QString trouble = destination_->up();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  // Names sort in publish order, because the index is the minute.
  QTRY_COMPARE_WITH_TIMEOUT(onServer(), expected, 60000);
  // The latest state reports nothing waiting.
  QTRY_COMPARE_WITH_TIMEOUT(states_->last().value(0).value<PublishState>().waiting, 0, 30000);
  for (int i = 1; i <= 4; ++i) QCOMPARE(onServer(expected[i - 1]), QByteArray(300000, char('a' + i)));
  // Each was written once, under its hidden name, oldest first.
  if (destination_->written()) {
    QStringList hidden;
    // For example ".SS 2026-12-12 16-01-00.JPG.part".
    for (const QString& name : expected) hidden << '.' + name + ".part";
    // A server may write its log a little later.
    QTRY_COMPARE_WITH_TIMEOUT(*destination_->written(), hidden, 30000);
  }
  // The first told is the failure, and the second must say publishing works again.
  QTRY_COMPARE_WITH_TIMEOUT(told_->size(), 2, 30000);
  QVERIFY2(told_->value(1).value(0).toString().contains("works again"), qPrintable(told_->value(1).value(0).toString()));
}

void PublishOutagesTest::aRefusedLoginIsToldOnceAndTriedEverMoreSlowly_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("refusal");  // what is wrong: "password", "key" or "host key"
  QTest::addColumn<QString>("failure");  // as the status names it
  QTest::newRow("ftp, password") << "ftp" << "password" << "login refused";
  QTest::newRow("ftps, password") << "ftps" << "password" << "login refused";
  QTest::newRow("webdav, password") << "webdav" << "password" << "login refused";
  QTest::newRow("sftp, key") << "sftp" << "key" << "login refused";
  QTest::newRow("sftp, host key") << "sftp" << "host key" << "transfer failed";
}

void PublishOutagesTest::aRefusedLoginIsToldOnceAndTriedEverMoreSlowly() {
  QFETCH(QString, kind);
  QFETCH(QString, refusal);
  QFETCH(QString, failure);
  if (const QString trouble = missing(kind); !trouble.isEmpty()) QSKIP(qPrintable(trouble));
  destination_ = make(kind);
  // This time the target is up, but it refuses the login.
  const QString trouble = destination_->up();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  settings::SaveSetting(Key::PublishTo, destination_->url());
  if (refusal == "password") {
    writePassword("wrong pa55");
  } else if (refusal == "key") {
    const QString key = env_->root() + "/unknown_key";
    // A new key without a passphrase, which the server does not know.
    QCOMPARE(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}), 0);
    settings::SaveSetting(Key::PublishKeyFile, key);
  } else {
    // Without known_hosts the server's host key is unknown. The check also requires that the file
    // was there.
    QVERIFY(QFile::remove(env_->home() + "/.ssh/known_hosts"));
  }
  // With a first retry after 500 ms the pauses grow.
  const std::unique_ptr<Publisher> publisher = startPublisher(std::chrono::milliseconds(500));
  publisher->publish(shot(1), {});
  publisher->publish(shot(2), {});
  // Tries after 0.5 s, 1 s, 2 s: each pause, seen as the time from one try to the next,
  // is longer than the one before.
  QTRY_VERIFY_WITH_TIMEOUT(failures().size() >= 4, 60000);
  const QList<PublishState> failing = failures();
  // Each pause, measured between consecutive nextTry times, must be longer than the one before.
  // With four failures, two pairs are checked.
  for (int i = 2; i < failing.size(); ++i) {
    const qint64 before = failing[i - 2].nextTry.msecsTo(failing[i - 1].nextTry);
    const qint64 after = failing[i - 1].nextTry.msecsTo(failing[i].nextTry);
    QVERIFY2(after > before, qPrintable(QString("try %1: %2 ms, then %3 ms").arg(i).arg(before).arg(after)));
  }
  QCOMPARE(failing.last().failure, failure);
  // Both shots are still waiting.
  QCOMPARE(failing.last().waiting, 2);
  // However many tries failed, the refusal was told only once.
  QCOMPARE(told_->size(), 1);
  const QString details = told_->value(0).value(1).toString();
  // The told details must not contain the wrong password.
  QVERIFY2(!details.contains("wrong pa55"), qPrintable(details));
  QCOMPARE(onServer(), QStringList());
}

void PublishOutagesTest::aConnectionCutMidFileLeavesNoFileUnderTheFinalName_data() {
  QTest::addColumn<QString>("kind");
  for (const char* kind : {"ftp", "ftps", "sftp", "webdav"}) QTest::newRow(kind) << QString(kind);
}

void PublishOutagesTest::aConnectionCutMidFileLeavesNoFileUnderTheFinalName() {
  QFETCH(QString, kind);
  if (const QString trouble = missing(kind); !trouble.isEmpty()) QSKIP(qPrintable(trouble));
  destination_ = make(kind);
  settings::SaveSetting(Key::PublishTo, destination_->url());
  // "Both" means the cut shot is also due as latest.jpg, and neither name may appear early.
  settings::SaveSetting(Key::PublishWhat, "Both");
  // The first 1 MB of the 4 MB shot arrives, then nothing more until the connection is cut.
  destination_->holdAfter(1 << 20);
  // The hold takes effect from this up() on, so it comes after holdAfter.
  QString trouble = destination_->up();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  const std::unique_ptr<Publisher> publisher = startPublisher(std::chrono::milliseconds(200));
  // 4 << 20 is 4194304 bytes, all 'b' for index 1.
  const QString path = shot(1, 4 << 20);
  const QString name = QFileInfo(path).fileName();
  publisher->publish(path, {});
  // Waits until the first 1 MB has arrived and the rest is being held back.
  QTRY_VERIFY_WITH_TIMEOUT(destination_->holding(), 60000);
  destination_->down();
  QTRY_VERIFY_WITH_TIMEOUT(!failures().isEmpty(), 60000);
  // A hidden partial file may be left, but neither final name may exist.
  QVERIFY2(!onServer().contains(name) && !onServer().contains("latest.jpg"), qPrintable(onServer().join(", ")));
  // Back, it gets the whole shot under both names.
  destination_->holdAfter(0);
  trouble = destination_->up();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  // Both names sort with the shot first, since 'S' sorts before 'l'.
  QTRY_COMPARE_WITH_TIMEOUT(onServer(), (QStringList{name, "latest.jpg"}), 60000);
  QCOMPARE(onServer(name), QByteArray(4 << 20, 'b'));
  QCOMPARE(onServer("latest.jpg"), QByteArray(4 << 20, 'b'));
  // Each was written completely once.
  if (destination_->written()) {
    // The cut first attempt counts as no write, so each hidden name appears exactly once.
    QTRY_COMPARE_WITH_TIMEOUT(*destination_->written(), (QStringList{'.' + name + ".part", ".latest.jpg.part"}), 30000);
  }
}

QTEST_GUILESS_MAIN(PublishOutagesTest)
#include "test_publish_outages.moc"
