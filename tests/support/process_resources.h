#pragma once

#include <QtGlobal>

// What this process holds open now, as the system counts it.
struct ProcessResources {
  int descriptors = 0;  // entries of /proc/self/fd
  int threads = 0;      // entries of /proc/self/task
  qint64 residentBytes = 0;

  static ProcessResources now();
};
