/*
 * Runs publishing across three threads. publish() and publishFilm() hand their work to journal_,
 * which reads the settings, adds entries to the disk queue and pokes the publishing thread; run()
 * on thread_ then sends one oldest entry at a time through publishOldest() and Upload().
 * After-shot commands run on commands_. mutex_ and wake_ guard and signal what the threads share:
 * poked_, the retry time, the keyring exchange and the PublishState. sendState() and tell() post
 * signals to the owner's thread through queued calls.
 */
#include "publish/publisher.h"

#include <QFileInfo>

#include <algorithm>

#include "core/hand_over.h"
#include "publish/after_shot_command.h"
#include "publish/publish_settings.h"
#include "publish/retry.h"

Publisher::Publisher(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), queue_(options_.journal, &queueTrouble_) {
  // queueTrouble_ is declared before queue_, so it is already constructed when queue_'s
  // constructor writes into it.
  if (!queueTrouble_.isEmpty()) tell(QStringLiteral("The queue of shots to publish could not be read."), queueTrouble_);
  journal_.setMaxThreadCount(1);
  commands_.setMaxThreadCount(1);
  state_.waiting = queue_.size();
  // Started last, once every member run() reads is set.
  thread_ = std::thread([this] { run(); });
}

Publisher::~Publisher() {
  // Set first, so that a transfer or command under way ends early.
  stop_ = true;
  // A shot handed over just before is still written into the queue.
  hand_over::WaitForDone(journal_);
  {
    const std::lock_guard lock(mutex_);
    // Notified under the lock, so that run() cannot miss it between checking stop_ and waiting.
    wake_.notify_all();
  }
  thread_.join();
  hand_over::WaitForDone(commands_);
}

void Publisher::publish(const QString& path, const QDateTime& when) {
  // All of this runs on journal_, one task at a time, so lastShotQueued_ needs no lock and entries
  // queue in the order the shots came.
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
    // PublishEvery thins only shots under their own name: with 10 minutes, shots at 12:00, 12:05
    // and 12:10 queue the first and the last. The first shot of a run is always due.
    const bool due = settings.everyMinutes == 0 || !lastShotQueued_.isValid() ||
                     lastShotQueued_.secsTo(when) >= settings.everyMinutes * 60;
    if (settings.shots && due) {
      trouble = queue_.add({PublishQueue::Kind::Shot, path});
      lastShotQueued_ = when;
    }
    // The latest picture is added only after a shot that queued without trouble, so one failure is
    // told once.
    if (settings.latest && trouble.isEmpty()) trouble = queue_.add({PublishQueue::Kind::Latest, path});
    if (!trouble.isEmpty()) tell(QStringLiteral("A shot could not be queued for publishing."), trouble);
    // Woken even after a failed add, since the entry still waits in memory.
    queued();
  });
}

void Publisher::publishFilm(const QString& path) {
  hand_over::Start(journal_, [this, path] {
    if (PublishSettings::FromSettings(options_.systemdCredentials).to.isEmpty()) return;
    const QString trouble = queue_.add({PublishQueue::Kind::Film, path});
    if (!trouble.isEmpty()) tell(QStringLiteral("A film could not be queued for publishing."), trouble);
    queued();
  });
}

void Publisher::queued() {
  {
    const std::lock_guard lock(mutex_);
    state_.waiting = queue_.size();
    poked_ = true;
    wake_.notify_all();
  }
  sendState();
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
    // The lock is dropped for the transfer, so that the other threads can queue, poke and answer
    // the keyring meanwhile; true sets poked_ to go on at once.
    poked_ = false;
    lock.unlock();
    const bool more = publishOldest();
    lock.lock();
    if (more) poked_ = true;
  }
}

bool Publisher::publishOldest() {
  // Settings are read afresh for each entry, so a changed destination or password file counts from
  // the next one.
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
    tell(entry->kind == PublishQueue::Kind::Film ? QStringLiteral("A film was deleted before it was published.")
                                                 : QStringLiteral("A shot was deleted before it was published."),
         entry->path);
    if (!trouble.isEmpty()) tell(QStringLiteral("The queue of shots to publish could not be written."), trouble);
    // A vanished file is dropped and counted, and the next entry may go at once.
    return true;
  }
  QString refusal;
  std::optional<Credentials> credentials = LoginOf(settings, options_.knownHosts, &refusal);
  if (!credentials) {
    failed(QStringLiteral("password file refused"), refusal);
    return false;
  }
  // The keyring is asked only without a password file and for a destination that has a keyring
  // entry; with no password from it, the transfer goes on without one.
  if (settings.passwordFile.isEmpty() && options_.keyring && !KeyringEntry(settings.to).isEmpty()) {
    if (const std::optional<QByteArray> password = keyringPassword(KeyringEntry(settings.to))) {
      credentials->password = *password;
    }
    // stop_ may have ended the wait for the keyring: no transfer then.
    if (stop_) return false;
  }
  const QString name = entry->kind == PublishQueue::Kind::Latest ? settings.latestName
                                                                 : QFileInfo(entry->path).fileName();
  const std::optional<TransferFailure> failure = Upload(settings.to, *credentials, entry->path, name, stop_);
  if (failure) {
    // The keyring may hold a better password by the next try.
    if (failure->kind == TransferFailure::Kind::LoginRefused) forgetPassword();
    // A stop is no failure: the entry stays queued and no pause is armed.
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
    // The next failure starts the pause again from firstRetry.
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

void Publisher::forgetPassword() {
  const std::lock_guard lock(mutex_);
  // Bumping keyringAsks_ makes the next keyringPassword() ask again and drops any answer still on
  // its way.
  ++keyringAsks_;
  keyringAnswered_ = false;
  wake_.notify_all();
}

std::optional<QByteArray> Publisher::keyringPassword(const QString& entry) {
  std::unique_lock lock(mutex_);
  // The cached answer serves while it is for the same entry. Otherwise the question goes to the
  // owner's thread and this thread waits for its answer, a forget or stop_; `asked` ties an answer
  // to its question.
  while (!keyringAnswered_ || keyringEntry_ != entry) {
    keyringEntry_ = entry;
    keyringAnswered_ = false;
    const int asked = ++keyringAsks_;
    // The keyring answers through an event loop, which this thread has not.
    QMetaObject::invokeMethod(
        this,
        hand_over::Crossing([this, entry, asked] {
          ReadKeyringPassword(entry, this, [this, asked](const KeyringAnswer& answer) {
            const std::lock_guard lock(mutex_);
            if (asked != keyringAsks_) return;
            keyringAnswer_ = answer;
            keyringAnswered_ = true;
            wake_.notify_all();
          });
        }),
        Qt::QueuedConnection);
    wake_.wait(lock, [this, asked] { return stop_ || keyringAnswered_ || asked != keyringAsks_; });
    if (stop_) return std::nullopt;
  }
  const KeyringAnswer answer = keyringAnswer_;
  lock.unlock();
  if (!answer.failure.isEmpty() && answer.failure != toldKeyring_) {
    tell(QStringLiteral("The publishing password could not be read from the desktop's keyring; "
                        "publishing goes on without one."),
         answer.failure);
  }
  // Cleared on success, so the same failure is told again if it comes back.
  toldKeyring_ = answer.failure;
  return answer.password;
}

void Publisher::failed(const QString& name, const QString& reason) {
  {
    const std::lock_guard lock(mutex_);
    retryPause_ = NextRetryPause(retryPause_, options_.firstRetry);
    retryAt_ = std::chrono::steady_clock::now() + retryPause_;
    const QDateTime now = options_.clock();
    // failingSince is set only when a failure begins, so a change from one kind to another keeps
    // its start.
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
  // Nothing is told while the publisher is being destroyed.
  if (stop_) return;
  // The first failure is told, then nothing until a command works, which is told once too.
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
    // Copied under the lock and sent by value, so the owner's thread gets one consistent state.
    state = state_;
  }
  QMetaObject::invokeMethod(this, hand_over::Crossing([this, state] { emit stateChanged(state); }), Qt::QueuedConnection);
}

void Publisher::tell(const QString& text, const QString& details) {
  QMetaObject::invokeMethod(this, hand_over::Crossing([this, text, details] { emit told(text, details); }),
                            Qt::QueuedConnection);
}
