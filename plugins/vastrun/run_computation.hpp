// Asynchronous parallel randomised coordinate descent, in rounds: a timed phase of updates, then an
// untimed evaluation that is written out.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "plugins/common/history.hpp"
#include "plugins/vastrun/generators.hpp"
#include "plugins/vastrun/problem_data.hpp"

namespace ravelin::descent {

struct run_settings {
  std::span<const double> step_scale;  // the step length of each coordinate
  double f_opt;
  double f_target;
  int threads_update;
  int threads_eval;
  int max_rounds;            // at least 1
  int evals_per_epoch;       // rounds for every n_cols updates
  std::uint64_t beta_floor;  // only printed
};

// What a run adds to.
struct run_progress {
  double elapsed = 0.0;  // by the seconds of each update phase
  run_history history;   // by an entry for each round
};

// Runs from x = 0 and returns the last objective. Writes to standard output, to `experiment_log`
// and to the file zelk<n_cols>.txt; a stream that has failed is no obstacle.
double run_computation(problem_data& data, const run_settings& settings,
                       const generator_list& thread_rngs, std::ostream& experiment_log,
                       run_progress& progress);

}  // namespace ravelin::descent
