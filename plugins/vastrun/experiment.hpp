// One timed experiment: the generators, the logs and the step lengths around run_computation.
#pragma once

#include <cstddef>

#include "plugins/vastrun/problem_data.hpp"
#include "plugins/vastrun/run_computation.hpp"

namespace ravelin::descent {

struct experiment_settings {
  double f_opt;
  double f_target;
  int thread_count;
  double beta;  // from step_scaling; finite and positive
  int max_rounds;
};

struct experiment_result {
  double f_last;
  double run_time;
  run_progress progress;
};

// beta = 1 + (thread_count - 1)(omega - 1)/(n_cols - 1), by which simultaneous updates shorten
// their steps when a row couples up to omega coordinates.
double step_scaling(int thread_count, double omega, std::size_t n_cols);

// Leaves the solution in data.x. Throws a generator_error before any file or the thread count has
// changed, and std::bad_alloc.
experiment_result run_experiment(problem_data& data, const experiment_settings& settings);

}  // namespace ravelin::descent
