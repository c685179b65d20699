#pragma once

#include <vector>

namespace ravelin {

// The objective and the accumulated seconds of a run, entry by entry.
struct run_history {
  std::vector<double> history_f;
  std::vector<double> history_t;

  void record(double objective, double seconds) {
    history_f.push_back(objective);
    history_t.push_back(seconds);
  }
};

}  // namespace ravelin
