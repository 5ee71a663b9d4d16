#pragma once

#include <QLockFile>

// Held for the life of the program: one running copy per user.
class SingleInstance {
 public:
  SingleInstance();
  bool acquired() const { return acquired_; }

  // The lock file of the current user, in the runtime folder.
  static QString lockPath();

 private:
  QLockFile lock_;
  bool acquired_;
};
