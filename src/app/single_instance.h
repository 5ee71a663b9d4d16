#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

// Held for the life of the program: one running copy per user. The copy that holds the
// lock listens on a local socket beside it, so that a second start can ask it to come
// to the front.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  SingleInstance();
  bool acquired() const { return acquired_; }

  // Asks the running copy to show its window. Returns whether it was reached.
  static bool askRunningCopyToShow();

  // The lock file and the socket of the current user, in the runtime folder.
  static QString lockPath();
  static QString socketPath();

 signals:
  // A second start asked for the window.
  void showRequested();

 private:
  QLockFile lock_;
  bool acquired_;
  QLocalServer server_;
};
