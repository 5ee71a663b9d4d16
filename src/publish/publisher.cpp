#include "publish/publisher.h"

#include <QFileInfo>

#include <algorithm>

#include "core/hand_over.h"
#include "publish/after_shot_command.h"
#include "publish/publish_settings.h"

namespace {

constexpr std::chrono::milliseconds kLongestPause{300000};

QString FailureName(TransferFailure::Kind kind) {
  switch (kind) {
    case TransferFailure::Kind::Unreachable: return QStringLiteral("server not reachable");
    case TransferFailure::Kind::LoginRefused: return QStringLiteral("login refused");
    case TransferFailure::Kind::Stopped:
    case TransferFailure::Kind::Other: break;
  }
  return QStringLiteral("transfer failed");
}

}  // namespace

Publisher::Publisher(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), queue_(options_.journal, &queueTrouble_) {
  if (!queueTrouble_.isEmpty()) tell(QStringLiteral("The queue of shots to publish could not be read."), queueTrouble_);
  journal_.setMaxThreadCount(1);
  commands_.setMaxThreadCount(1);
  state_.waiting = queue_.size();
  thread_ = std::thread([this] { run(); });
}

Publisher::~Publisher() {
  stop_ = true;
  // A shot handed over just before is still written into the queue.
  hand_over::WaitForDone(journal_);
  {
    const std::lock_guard lock(mutex_);
    wake_.notify_all();
  }
  thread_.join();
  hand_over::WaitForDone(commands_);
}

void Publisher::publish(const QString& path, const QDateTime& when) {
  hand_over::Start(journal_, [this, path, when] {
    const PublishSettings settings = PublishSettings::FromSettings(options_.systemdCredentials);
    if (!settings.command.isEmpty()) {
      // One runs and one waits; a shot that comes while both are taken has no command run.
      if (commandsWaiting_.fetch_add(1) >= 2) {
        commandsWaiting_.fetch_sub(1);
        tell(QStringLiteral("The after-shot command is still busy with earlier shots; it is not run for this one."),
             path);
      } else {
        hand_over::Start(commands_, [this, command = settings.command, path] {
          commandEnded(RunAfterShotCommand(command, path, options_.commandLimit, stop_));
          commandsWaiting_.fetch_sub(1);
        });
      }
    }
    if (settings.to.isEmpty()) return;
    QString trouble;
    const bool due = settings.everyMinutes == 0 || !lastShotQueued_.isValid() ||
                     lastShotQueued_.secsTo(when) >= settings.everyMinutes * 60;
    if (settings.shots && due) {
      trouble = queue_.add({PublishQueue::Kind::Shot, path});
      lastShotQueued_ = when;
    }
    if (settings.latest && trouble.isEmpty()) trouble = queue_.add({PublishQueue::Kind::Latest, path});
    if (!trouble.isEmpty()) tell(QStringLiteral("A shot could not be queued for publishing."), trouble);
    {
      const std::lock_guard lock(mutex_);
      state_.waiting = queue_.size();
      poked_ = true;
      wake_.notify_all();
    }
    sendState();
  });
}

void Publisher::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (retryAt_) {
      // New shots wait for the pause to end, so that a dead server is not asked at every shot.
      if (wake_.wait_until(lock, *retryAt_, [this] { return stop_.load(); })) break;
      retryAt_.reset();
    } else if (!poked_) {
      wake_.wait(lock, [this] { return stop_ || poked_; });
      continue;
    }
    poked_ = false;
    lock.unlock();
    const bool more = publishOldest();
    lock.lock();
    if (more) poked_ = true;
  }
}

bool Publisher::publishOldest() {
  const PublishSettings settings = PublishSettings::FromSettings(options_.systemdCredentials);
  const std::optional<PublishQueue::Entry> entry = queue_.oldest();
  if (settings.to.isEmpty() || !entry) return false;
  if (!QFileInfo::exists(entry->path)) {
    const QString trouble = queue_.remove(*entry);
    {
      const std::lock_guard lock(mutex_);
      ++state_.dropped;
      state_.waiting = queue_.size();
    }
    sendState();
    tell(QStringLiteral("A shot was deleted before it was published."), entry->path);
    if (!trouble.isEmpty()) tell(QStringLiteral("The queue of shots to publish could not be written."), trouble);
    return true;
  }
  Credentials credentials{{}, settings.keyFile, options_.knownHosts};
  if (!settings.passwordFile.isEmpty()) {
    QString refusal;
    const std::optional<QByteArray> password = ReadPasswordFile(settings.passwordFile, &refusal);
    if (!password) {
      failed(QStringLiteral("password file refused"), refusal);
      return false;
    }
    credentials.password = *password;
  }
  const QString name = entry->kind == PublishQueue::Kind::Shot ? QFileInfo(entry->path).fileName()
                                                               : settings.latestName;
  const std::optional<TransferFailure> failure = Upload(settings.to, credentials, entry->path, name, stop_);
  if (failure) {
    if (failure->kind != TransferFailure::Kind::Stopped) failed(FailureName(failure->kind), failure->reason);
    return false;
  }
  const QString trouble = queue_.remove(*entry);
  {
    const std::lock_guard lock(mutex_);
    state_.waiting = queue_.size();
    state_.lastPublished = options_.clock();
    state_.failure.clear();
    state_.failingSince = {};
    state_.nextTry = {};
    retryPause_ = std::chrono::milliseconds(0);
  }
  sendState();
  if (!toldFailure_.isEmpty()) {
    tell(QStringLiteral("Publishing to %1 works again.").arg(ShownUrl(settings.to)), {});
    toldFailure_.clear();
  }
  if (!trouble.isEmpty()) tell(QStringLiteral("The queue of shots to publish could not be written."), trouble);
  return true;
}

void Publisher::failed(const QString& name, const QString& reason) {
  {
    const std::lock_guard lock(mutex_);
    retryPause_ = std::min(retryPause_.count() == 0 ? options_.firstRetry : retryPause_ * 2, kLongestPause);
    retryAt_ = std::chrono::steady_clock::now() + retryPause_;
    const QDateTime now = options_.clock();
    if (state_.failure.isEmpty()) state_.failingSince = now;
    state_.failure = name;
    state_.nextTry = now.addMSecs(retryPause_.count());
  }
  sendState();
  // Told when it begins and when it turns into another kind of failure, not at every try.
  if (toldFailure_ != name) {
    toldFailure_ = name;
    tell(QStringLiteral("Publishing failed: %1. Shots wait and are published when it works again.").arg(name),
         reason);
  }
}

void Publisher::commandEnded(const std::optional<QString>& failure) {
  if (stop_) return;
  if (failure && toldCommandFailure_.isEmpty()) {
    toldCommandFailure_ = *failure;
    tell(QStringLiteral("The after-shot command failed."), *failure);
  } else if (!failure && !toldCommandFailure_.isEmpty()) {
    toldCommandFailure_.clear();
    tell(QStringLiteral("The after-shot command works again."), {});
  }
}

void Publisher::sendState() {
  PublishState state;
  {
    const std::lock_guard lock(mutex_);
    state = state_;
  }
  QMetaObject::invokeMethod(this, hand_over::Crossing([this, state] { emit stateChanged(state); }), Qt::QueuedConnection);
}

void Publisher::tell(const QString& text, const QString& details) {
  QMetaObject::invokeMethod(this, hand_over::Crossing([this, text, details] { emit told(text, details); }),
                            Qt::QueuedConnection);
}
