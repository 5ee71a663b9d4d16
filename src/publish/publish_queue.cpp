/*
 * Keeps the entries waiting to be published as a list in memory and as a journal of lines on disk.
 * The constructor replays the journal ("+" adds an entry, "-" removes it), then rewrites it with
 * only what is left. add() and remove() change the list under the mutex and append their lines,
 * synced, before they return; remove() rewrites instead once the queue is empty. Errors come back
 * as one sentence, "" when all went well.
 */
#include "publish/publish_queue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "core/profile.h"

namespace {

// "+S /path/to/shot.JPG": an entry added; "-S ...": one taken away; L for the latest
// picture, F for a film. The path is percent-encoded, so that a line is always one line.
constexpr char kKindLetters[] = {'S', 'L', 'F'};

// The kind's letter is its index in kKindLetters, so that array must follow the enum's order. The
// path is encoded with '/' kept, e.g. Latest with /a b.jpg gives "+L /a%20b.jpg\n".
QByteArray Line(char operation, const PublishQueue::Entry& entry) {
  QByteArray line;
  line += operation;
  line += kKindLetters[static_cast<int>(entry.kind)];
  line += ' ';
  line += QUrl::toPercentEncoding(entry.path, "/");
  line += '\n';
  return line;
}

// A name created or renamed in a folder lasts a crash only once the folder itself is synced. Gives
// strerror's text for a failed open or fsync, "" when it worked.
QString SyncFolder(const QString& folder) {
  const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return QString::fromLocal8Bit(strerror(errno));
  const bool synced = ::fsync(descriptor) == 0;
  const QString reason = synced ? QString() : QString::fromLocal8Bit(strerror(errno));
  ::close(descriptor);
  return reason;
}

QString Failed(const QString& what, const QString& path, const QString& reason) {
  return QStringLiteral("The queue of shots to publish could not be %1: %2: %3").arg(what, path, reason);
}

}  // namespace

// Only an absolute $XDG_STATE_HOME counts; an empty or relative one falls back to ~/.local/state.
// A profile with a name gets its own journal through the "-NAME" suffix.
QString PublishQueue::defaultJournal() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  const QString profile = CurrentProfile();
  return state + QStringLiteral("/tarnwick/publish-queue") +
         (profile.isEmpty() ? QString() : QLatin1Char('-') + profile);
}

PublishQueue::PublishQueue(QString journal, QString* error) : journal_(std::move(journal)) {
  QString reason;
  QFile file(journal_);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray text = file.readAll();
    // What follows the last line end is a line that a kill cut short.
    const QList<QByteArray> lines = text.left(text.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray& line : lines) {
      if (line.size() < 4 || line.at(2) != ' ') continue;
      const char* letter = std::find(std::begin(kKindLetters), std::end(kKindLetters), line.at(1));
      if (letter == std::end(kKindLetters)) continue;
      const Entry entry{static_cast<Kind>(letter - std::begin(kKindLetters)), QUrl::fromPercentEncoding(line.mid(3))};
      if (line.at(0) == '+') entries_ << entry;
      // removeOne takes only the first equal entry, so two "+" lines need two "-" lines; a "-"
      // with no match changes nothing.
      if (line.at(0) == '-') entries_.removeOne(entry);
    }
    // Rewritten after every read, so the journal starts each run with "+" lines only; a failed
    // rewrite is reported, but what was read stays in memory.
    reason = rewrite();
  } else if (file.exists()) {
    // A missing journal is an empty queue with no error and no file made until the first write.
    reason = Failed(QStringLiteral("read"), journal_, file.errorString());
  }
  if (error) *error = reason;
}

QString PublishQueue::add(const Entry& entry) {
  const std::lock_guard lock(mutex_);
  QByteArray lines;
  // Walking backward keeps the indices still to visit in place while takeAt() removes. The "-"
  // lines of the replaced pictures and the new "+" line go out in one write and one sync.
  if (entry.kind == Kind::Latest) {
    for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
      if (entries_[i].kind == Kind::Latest) lines += Line('-', entries_.takeAt(i));
    }
  }
  entries_ << entry;
  return append(lines + Line('+', entry));
}

QString PublishQueue::remove(const Entry& entry) {
  const std::lock_guard lock(mutex_);
  if (!entries_.removeOne(entry)) return {};
  // An empty queue starts a fresh journal, so that it does not grow for ever.
  return entries_.isEmpty() ? rewrite() : append(Line('-', entry));
}

std::optional<PublishQueue::Entry> PublishQueue::oldest() const {
  const std::lock_guard lock(mutex_);
  if (entries_.isEmpty()) return std::nullopt;
  return entries_.first();
}

int PublishQueue::size() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(entries_.size());
}

// Called with mutex_ held. A short write, a failed flush of Qt's buffer or a failed fsync all
// count as failure.
QString PublishQueue::append(const QByteArray& lines) {
  if (!QDir().mkpath(QFileInfo(journal_).path())) {
    return Failed(QStringLiteral("written"), journal_, QStringLiteral("cannot make its folder"));
  }
  QFile file(journal_);
  const bool existed = file.exists();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(lines) != lines.size() ||
      !file.flush() || ::fsync(file.handle()) != 0) {
    return Failed(QStringLiteral("written"), journal_, file.errorString());
  }
  file.close();
  // A new journal's name is in its folder only once the folder is synced.
  if (existed) return {};
  const QString reason = SyncFolder(QFileInfo(journal_).path());
  return reason.isEmpty() ? reason : Failed(QStringLiteral("written"), journal_, reason);
}

QString PublishQueue::rewrite() {
  if (!QDir().mkpath(QFileInfo(journal_).path())) {
    return Failed(QStringLiteral("written"), journal_, QStringLiteral("cannot make its folder"));
  }
  QByteArray lines;
  for (const Entry& entry : entries_) lines += Line('+', entry);
  // A temporary file, synced, then renamed over the journal: either journal is whole.
  const QString temporary = journal_ + QStringLiteral(".new");
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines) != lines.size() ||
      !file.flush() || ::fsync(file.handle()) != 0) {
    const QString reason = file.errorString();
    file.remove();
    return Failed(QStringLiteral("written"), temporary, reason);
  }
  file.close();
  // rename() replaces the journal in one step, so a crash leaves either the old journal or the new
  // one; on failure the old one stays.
  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(journal_).constData()) != 0) {
    const QString reason = QString::fromLocal8Bit(strerror(errno));
    file.remove();
    return Failed(QStringLiteral("written"), journal_, reason);
  }
  const QString reason = SyncFolder(QFileInfo(journal_).path());
  return reason.isEmpty() ? reason : Failed(QStringLiteral("written"), journal_, reason);
}
