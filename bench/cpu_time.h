#pragma once

#include <sys/resource.h>

// CPU time (user and system) in milliseconds of this process (RUSAGE_SELF) or of its
// finished children (RUSAGE_CHILDREN).
inline double CpuMs(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}
