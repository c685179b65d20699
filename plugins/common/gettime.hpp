#pragma once

#include <sys/time.h>

namespace ravelin {

// Wall-clock seconds, or -1.0 when the clock cannot be read.
inline double gettime_() {
  timeval now;
  if (gettimeofday(&now, nullptr) != 0) return -1.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

}  // namespace ravelin
