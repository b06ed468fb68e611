// Time and memory readings shared by the benchmarks.
#pragma once

#include <time.h>

#include <cstdio>

namespace vt::bench {

// Seconds of `clock` (CLOCK_PROCESS_CPUTIME_ID, CLOCK_THREAD_CPUTIME_ID, ...).
inline double cpu_seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// This process's peak resident set (VmHWM), in MB.
inline double peak_resident_mb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  double kb = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  }
  if (status != nullptr) std::fclose(status);
  return kb / 1024.0;
}

}  // namespace vt::bench
