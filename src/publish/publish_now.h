#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

// One file published at once, for a run that ends when it is done: no queue is kept.
struct PublishNowOptions {
  int tries = 7;  // in all: with the pauses below, about five minutes
  std::chrono::milliseconds firstRetry{5000};  // then growing as the publisher's pause does
  QString knownHosts;                          // "" for ~/.ssh/known_hosts
};

// Told of a failure that is tried again, and of the pause before the next try.
using RetryNotice = std::function<void(const QString& failure, std::chrono::milliseconds pause)>;

// Puts `path` under its own name where the settings say (the systemd credential standing in
// for a missing password file, as for --headless). A failed transfer is tried again up to
// `options.tries` times in all; a refused login or password file is not, as trying again
// would not mend it. `stop` set from another thread ends it within a second. Nothing when
// the file arrived; else what failed, as "login refused: REASON". Waits for the network:
// never call it on the window's thread.
std::optional<QString> PublishNow(const QString& path, const PublishNowOptions& options,
                                  const std::atomic<bool>& stop, const RetryNotice& retrying = {});
