#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/wall_clock.h"
#include "publish/publish_keyring.h"
#include "publish/publish_queue.h"
#include "publish/transfer.h"

// Where publishing stands, for the status bar.
struct PublishState {
  int waiting = 0;          // entries in the queue
  int dropped = 0;          // shots deleted before their turn, in this run
  QDateTime lastPublished;  // the last transfer that arrived
  QString failure;          // "" while publishing works: "server not reachable", "login refused", ...
  QDateTime failingSince;
  QDateTime nextTry;
};

// Publishes each shot (and each film made in the window) as the settings say: into a queue
// on disk first, then from it, oldest first, to the destination on a thread of its own, so
// that a slow or dead server never delays a shot or the window. A failed transfer is tried
// again after a pause that grows from `firstRetry` to five minutes. After each shot the
// after-shot command runs, one at a time, on a thread of its own too. A failure (the server,
// the login, the password file, the command) is told once when it begins and once when it
// is over.
// The password comes from the password file; without one, with `keyring`, from the desktop's
// keyring, read through the owner's event loop and kept until a login is refused or
// forgetPassword(). A keyring that cannot be read is told once with its reason, and
// publishing goes on without a password.
class Publisher : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QString journal = PublishQueue::defaultJournal();
    bool systemdCredentials = false;  // see PublishSettings::FromSettings
    bool keyring = false;             // the window's: see above
    QString knownHosts;               // "" for ~/.ssh/known_hosts
    std::chrono::milliseconds firstRetry{5000};
    std::chrono::milliseconds commandLimit{60000};
    WallClock clock = SystemTime;
  };

  // Starts publishing what the queue holds from an earlier run.
  explicit Publisher(Options options, QObject* parent = nullptr);
  // Ends a transfer or a command under way within a second; what waits stays in the queue.
  ~Publisher() override;

  // A shot was written at `when`: it goes into the queue as the settings say, and the
  // after-shot command is run for it. Returns at once.
  void publish(const QString& path, const QDateTime& when);
  // A film was written: it goes into the queue under its own name when there is somewhere
  // to publish to, whatever "PublishWhat" and "PublishEvery" say. Returns at once.
  void publishFilm(const QString& path);
  // The keyring's password was changed: the next transfer reads it again.
  void forgetPassword();

 signals:
  // On the owner's thread.
  void stateChanged(const PublishState& state);
  // A failure begins, or it is over: to be told to the user once.
  void told(const QString& text, const QString& details);

 private:
  void queued();              // on journal_: an entry was added
  void run();                 // the publishing thread
  bool publishOldest();       // true when the next entry may go at once
  // `name` says what failed in a few words ("server not reachable"), `reason` in full.
  void failed(const QString& name, const QString& reason);
  void sendState();
  void tell(const QString& text, const QString& details);
  void commandEnded(const std::optional<QString>& failure);
  // On the publishing thread: the keyring's password for `entry`, waiting for it to be read.
  std::optional<QByteArray> keyringPassword(const QString& entry);

  Options options_;
  QString queueTrouble_;  // why the queue could not be read at start
  PublishQueue queue_;
  QThreadPool journal_;   // adds to the queue, one at a time
  QThreadPool commands_;  // the after-shot command, one at a time
  std::atomic<int> commandsWaiting_{0};
  QDateTime lastShotQueued_;  // on journal_ only: for "PublishEvery"

  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  bool poked_ = true;  // entries may wait
  std::optional<std::chrono::steady_clock::time_point> retryAt_;
  std::chrono::milliseconds retryPause_{0};
  PublishState state_;
  QString keyringEntry_;  // the entry asked for last
  int keyringAsks_ = 0;   // counts the questions, so that a forgotten one's answer is dropped
  bool keyringAnswered_ = false;
  KeyringAnswer keyringAnswer_;
  QString toldKeyring_;  // on the publishing thread: the keyring's failure last told
  QString toldFailure_;        // on the publishing thread: the failure last told
  QString toldCommandFailure_; // on commands_: the same for the command
  std::thread thread_;
};
