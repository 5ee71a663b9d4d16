#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// The exit status of a start refused because capture already runs for the user, apart
// from failures, so that a service manager does not restart it.
inline constexpr int kCaptureHeldStatus = 3;

// Held for the life of the program: one capture per user and profile (core/profile.h), by
// the window or by a run without one. The window that holds the lock listens on a local
// socket beside it, so that a second start can ask it to come to the front.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Mode { Window, Headless };

  explicit SingleInstance(Mode mode);
  bool acquired() const { return acquired_; }
  // When not acquired: whether the copy that holds the lock runs without a window.
  static bool heldByHeadless();

  // Asks the running copy to show its window. Returns whether it was reached.
  static bool askRunningCopyToShow();

  // The lock file and the socket of the current user and profile, in the runtime folder.
  static QString lockPath();
  static QString socketPath();

 signals:
  // A second start asked for the window.
  void showRequested();

 private:
  void listen();

  QLockFile lock_;
  bool acquired_;
  QLocalServer server_;
  // A run without a window also holds this one, so that a window started later can say why
  // it does not start.
  std::unique_ptr<QLockFile> headlessLock_;
};
