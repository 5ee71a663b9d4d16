#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <algorithm>

#include <sys/inotify.h>
#include <unistd.h>

#include "support/desktop_session.h"
#include "support/hung_server.h"
#include "support/program_run.h"
#include "support/test_env.h"
#include "support/webdav_server.h"

namespace {

// A destination that is down until up() and tells which shots arrived, in the order they
// were put under their names, a shot that came twice twice.
class Destination {
 public:
  virtual ~Destination() = default;
  virtual QString up() = 0;  // "" or why it did not come up
  virtual QString url() const = 0;
  virtual QString folder() const = 0;
  virtual QStringList arrivals() = 0;
};

// A folder that does not exist until it is up; inotify sees each rename into it.
class FolderDestination : public Destination {
 public:
  ~FolderDestination() override {
    if (watch_ >= 0) ::close(watch_);
  }
  QString up() override {
    if (!QDir().mkpath(folder())) return "cannot make " + folder();
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0 || ::inotify_add_watch(watch_, QFile::encodeName(folder()).constData(), IN_MOVED_TO) < 0) {
      return "inotify refused " + folder();
    }
    return {};
  }
  QString url() const override { return QUrl::fromLocalFile(folder()).toString(); }
  QString folder() const override { return root_.filePath("published") + '/'; }
  QStringList arrivals() override {
    alignas(inotify_event) char buffer[4096];
    ssize_t size = 0;
    while (watch_ >= 0 && (size = ::read(watch_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) arrived_ << QFile::decodeName(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return arrived_;
  }

 private:
  QTemporaryDir root_;
  int watch_ = -1;
  QStringList arrived_;
};

// The WebDAV server, down until it is started; a shot arrives with its MOVE to its name.
class WebDavDestination : public Destination {
 public:
  QString up() override { return server_.start(); }
  QString url() const override { return server_.url(); }
  QString folder() const override { return server_.folder(); }
  QStringList arrivals() override {
    QStringList names;
    for (const QString& line : server_.requests()) {
      const QStringList parts = line.split(' ');
      if (parts.size() == 3 && parts[0] == "MOVE" && parts[2].startsWith('2')) {
        names << QUrl::fromPercentEncoding(parts[1].toUtf8()).mid(2).chopped(5);  // "/.NAME.part"
      }
    }
    return names;
  }
  static constexpr const char* kPassword = "pa55 word";

 private:
  WebDavServer server_{"cam", kPassword};
};

}  // namespace

// `tarnwick --headless` with the test picture, publishing every shot.
class ProgramPublishTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void publishesEveryShotIntoAFolder();
  void publishesToAServerThroughOutagesWithAServicesCredential();
  void aKillWithABacklogAndARestartPublishesTheBacklog_data();
  void aKillWithABacklogAndARestartPublishesTheBacklog();
  void aHungServerHoldsNoShotBackAndSigtermEndsTheProgram_data();
  void aHungServerHoldsNoShotBackAndSigtermEndsTheProgram();

 private:
  QString shots() const { return env_->root() + "/shots/"; }
  static QStringList shotsIn(const QString& folder) { return QDir(folder).entryList({"SS *"}, QDir::Files, QDir::Name); }
  static QByteArray bytesOf(const QString& path);
  // The names of the shots that the queue on disk holds, oldest first.
  QStringList queued() const;
  // A file that only its owner may read, holding `password`.
  QString passwordFile(const QByteArray& password) const;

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

QStringList ProgramPublishTest::queued() const {
  QFile journal(env_->stateHome() + "/tarnwick/publish-queue");
  if (!journal.open(QIODevice::ReadOnly)) return {};
  QStringList names;
  // "+S PATH" adds a shot, "-S PATH" takes it away; a line without its end is not written yet.
  const QByteArray text = journal.readAll();
  for (const QByteArray& line : text.left(text.lastIndexOf('\n') + 1).split('\n')) {
    const QString name = QFileInfo(QUrl::fromPercentEncoding(line.mid(3))).fileName();
    if (line.startsWith("+S ")) names << name;
    if (line.startsWith("-S ")) names.removeOne(name);
  }
  return names;
}

QString ProgramPublishTest::passwordFile(const QByteArray& password) const {
  const QString path = env_->root() + "/password";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(password + '\n') != password.size() + 1) return {};
  file.close();
  return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ? path : QString();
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

void ProgramPublishTest::aKillWithABacklogAndARestartPublishesTheBacklog_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("folder") << "folder";
  QTest::newRow("webdav") << "webdav";
}

// The destination is down while shots pile up in the queue; the program is killed, and the
// next start, with the destination up, publishes the backlog oldest first, then what it takes.
void ProgramPublishTest::aKillWithABacklogAndARestartPublishesTheBacklog() {
  QFETCH(QString, kind);
  std::unique_ptr<Destination> destination;
  if (kind == "folder") {
    destination = std::make_unique<FolderDestination>();
  } else {
    if (const QString missing = WebDavServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
    destination = std::make_unique<WebDavDestination>();
  }
  const QString password = passwordFile(WebDavDestination::kPassword);
  QVERIFY(!password.isEmpty());
  env_->writeSettings({{"PublishTo", destination->url()}, {"PublishPasswordFile", password}, {"NameStyle", "Sortable"}});

  const std::unique_ptr<QProcess> first = StartWithoutDisplay({"--headless"});
  // Every shot on disk is in the queue, and there are several: the next shot is seconds away.
  QVERIFY2(DesktopSession::waitFor([&] { return queued().size() >= 4 && queued() == shotsIn(shots()); }, 120),
           qPrintable(queued().join(", ") + " / " + shotsIn(shots()).join(", ") + first->readAllStandardError()));
  first->kill();
  QVERIFY(first->waitForFinished(60000));
  const QStringList backlog = queued();
  QVERIFY2(backlog.size() >= 4, qPrintable(backlog.join(", ")));

  const QString trouble = destination->up();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  const std::unique_ptr<QProcess> again = StartWithoutDisplay({"--headless"});
  // The backlog and two shots of this run.
  QVERIFY2(DesktopSession::waitFor([&] { return destination->arrivals().size() >= backlog.size() + 2; }, 120),
           qPrintable(destination->arrivals().join(", ") + again->readAllStandardError()));
  const ProgramRun run = Terminate(*again);
  QCOMPARE(run.status, 0);
  const QStringList arrivals = destination->arrivals();
  QCOMPARE(arrivals.first(backlog.size()), backlog);
  // Oldest first and none twice; no shot left out up to the last that arrived.
  QStringList taken = shotsIn(shots());
  taken.erase(std::upper_bound(taken.begin(), taken.end(), arrivals.last()), taken.end());
  QCOMPARE(arrivals, taken);
  for (const QString& name : arrivals) QCOMPARE(bytesOf(destination->folder() + name), bytesOf(shots() + name));
  QCOMPARE(QDir(destination->folder()).entryList(QDir::Files | QDir::Hidden).filter(".part"), QStringList());
}

void ProgramPublishTest::aHungServerHoldsNoShotBackAndSigtermEndsTheProgram_data() {
  QTest::addColumn<HungServer::Answer>("answer");
  QTest::newRow("answers nothing") << HungServer::Answer::Nothing;
  QTest::newRow("trickles") << HungServer::Answer::Trickle;
}

// Shots go on while the server has the first upload and does not answer it; SIGTERM with an
// upload hanging ends the program, and the shots wait in the queue for the next start.
void ProgramPublishTest::aHungServerHoldsNoShotBackAndSigtermEndsTheProgram() {
  QFETCH(HungServer::Answer, answer);
  HungServer server(answer);
  QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
  env_->writeSettings({{"PublishTo", server.url()}, {"NameStyle", "Sortable"}});
  const std::unique_ptr<QProcess> program = StartWithoutDisplay({"--headless"});
  QString err;
  const auto readErr = [&] { err += QString::fromLocal8Bit(program->readAllStandardError()); };
  QVERIFY2(DesktopSession::waitFor([&] { return !server.requests().isEmpty(); }, 90), qPrintable(shotsIn(shots()).join(", ")));
  const QString firstUpload = server.requests().first();
  QVERIFY2(firstUpload.startsWith("PUT /." + QString::fromLatin1(QUrl::toPercentEncoding(shotsIn(shots()).value(0)))),
           qPrintable(firstUpload));
  const qsizetype before = shotsIn(shots()).size();
  QVERIFY2(DesktopSession::waitFor([&] {
             readErr();
             return shotsIn(shots()).size() >= before + 2;
           }, 90),
           qPrintable(shotsIn(shots()).join(", ") + err));
  // SIGTERM while an upload hangs, with every shot taken in the queue.
  QVERIFY2(DesktopSession::waitFor([&] { return server.open() > 0 && queued() == shotsIn(shots()); }, 120),
           qPrintable(queued().join(", ") + " / " + shotsIn(shots()).join(", ")));
  program->terminate();
  QVERIFY2(program->waitForFinished(60000), "the program did not end on SIGTERM");
  readErr();
  QCOMPARE(program->exitStatus(), QProcess::NormalExit);
  QVERIFY2(program->exitCode() == 0, qPrintable(err));
  QCOMPARE(queued(), shotsIn(shots()));
  QVERIFY(queued().size() >= 3);
  // What the server sent is nobody's business: it shows nowhere.
  QCOMPARE(QString::fromLocal8Bit(program->readAllStandardOutput()), QString());
}

QTEST_GUILESS_MAIN(ProgramPublishTest)
#include "test_program_publish.moc"
