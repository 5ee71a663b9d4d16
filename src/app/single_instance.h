#pragma once

#include <QLockFile>

#include <memory>

// Held for the life of the program: one capture per user, by the window or by a run
// without one.
class SingleInstance {
 public:
  enum class Mode { Window, Headless };

  explicit SingleInstance(Mode mode);
  bool acquired() const { return acquired_; }
  // When not acquired: whether the copy that holds the lock runs without a window.
  bool heldByHeadless() const;

  // The lock file of the current user, in the runtime folder.
  static QString lockPath();

 private:
  QLockFile lock_;
  bool acquired_;
  // A run without a window also holds this one, so that a window started later can say why
  // it does not start.
  std::unique_ptr<QLockFile> headlessLock_;
};
