#include "support/server_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

namespace {

// The processes below `root`, from /proc: a server's children serve its connections.
QList<qint64> Descendants(qint64 root) {
  // Maps each parent pid to its child pids over every numeric /proc entry; a process that vanishes
  // between the listing and the open is skipped.
  QHash<qint64, QList<qint64>> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    // Cutting after the last ')' skips the name however it is written: for "12 (a) b) S 1 ..." the
    // rest is "S 1 ...", so fields[0] is the state and fields[1] the parent pid.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1) children[fields[1].toLongLong()] << pid;
  }
  QList<qint64> found = children.value(root);
  // The list grows while it is read, so grandchildren and deeper processes are appended and
  // visited in turn; the root itself is never in it.
  for (qsizetype i = 0; i < found.size(); ++i) found << children.value(found[i]);
  return found;
}

// Signal 0 sends nothing and only checks that the pid exists and may be signalled.
bool Alive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

}  // namespace

ServerProcess::~ServerProcess() { stop(); }

// Binds a listener to a port the system chooses and returns its number; the listener closes when
// probe leaves scope.
quint16 ServerProcess::FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost)) qFatal("no free port on 127.0.0.1");
  return probe.serverPort();
}

QString ServerProcess::Script(const QString& name) { return QStringLiteral(TARNWICK_TEST_SUPPORT "/") + name; }

QString ServerProcess::start(const QString& program, const QStringList& arguments, quint16 port,
                             const QByteArray& input) {
  stop();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  // Standard output is dropped, while standard error stays readable for the failure reason at the
  // end.
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->start(program, arguments);
  if (!process_->waitForStarted()) return program + QStringLiteral(" could not start: ") + process_->errorString();
  if (!input.isEmpty()) {
    process_->write(input);
    process_->waitForBytesWritten();
  }
  // Closing standard input gives the program end-of-file after `input`, so a program that reads
  // its input to the end can go on.
  process_->closeWriteChannel();
  const QDeadlineTimer deadline(20000);
  // Polls for up to 20 s: each try waits up to 1 s for a connection, then 50 ms before the next; a
  // program that exits ends the loop early.
  while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (socket.waitForConnected(1000)) return {};
    QThread::msleep(50);
  }
  // Gives an exited or failing program time to finish, so its standard error is complete in the
  // reason.
  process_->waitForFinished(1000);
  return QStringLiteral("%1 did not answer on port %2: %3")
      .arg(program)
      .arg(port)
      .arg(QString::fromLocal8Bit(process_->readAllStandardError()).trimmed());
}

void ServerProcess::stop() {
  if (!process_) return;
  // Listed before the server ends, because its children are reparented once it is gone and are no
  // longer found below its pid.
  const QList<qint64> below = Descendants(process_->processId());
  for (const qint64 pid : below) ::kill(static_cast<pid_t>(pid), SIGTERM);
  process_->terminate();
  // SIGKILL is used only when the server has not ended 10 s after SIGTERM.
  if (!process_->waitForFinished(10000)) {
    process_->kill();
    process_->waitForFinished();
  }
  // One 10 s deadline is shared by all listed processes: each is waited for while it lives, and
  // any still alive once the deadline passes is killed.
  const QDeadlineTimer deadline(10000);
  for (const qint64 pid : below) {
    while (Alive(pid) && !deadline.hasExpired()) QThread::msleep(20);
    if (Alive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  process_.reset();
}
