#pragma once

// What the benchmark programs measure with: wall time in milliseconds, the best of a few runs, and the process's
// memory as the kernel counts it (the peak can be reset so that one phase's growth is read alone).

#include <QElapsedTimer>

#include <algorithm>
#include <fstream>
#include <string>

namespace zentio::bench {

inline double msSince(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

template <class F>
double bestOf(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    f();
    best = std::min(best, msSince(timer));
  }
  return best;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 when it is not there.
inline long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string wanted = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(wanted, 0) == 0) return std::stol(line.substr(wanted.size()));
  return 0;
}

// Sets VmHWM back to the current resident size.
inline void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace zentio::bench
