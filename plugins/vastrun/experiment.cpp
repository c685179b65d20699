#include "plugins/vastrun/experiment.hpp"

#include <omp.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "plugins/common/gettime.hpp"

namespace ravelin::descent {
namespace {

// step_scale_j = 1 / (beta ||a_j||^2), or 0 for a zero column, whose coordinate then never moves
void fill_step_scale(const problem_data& data, double beta, std::span<double> step_scale) {
  for (std::size_t j = 0; j < data.n_cols; ++j) {
    const double s = sum_of_squares(data.sparse_matrix.column(j).values);
    step_scale[j] = s > 0 ? 1.0 / (s * beta) : s;
  }
}

std::uint64_t floor_of(double beta) {
  return beta < 0x1p64 ? static_cast<std::uint64_t>(beta) : UINT64_MAX;
}

}  // namespace

double step_scaling(int thread_count, double omega, std::size_t n_cols) {
  return 1.0 + (thread_count - 1) * (omega - 1.0) / static_cast<double>(n_cols - 1);
}

experiment_result run_experiment(problem_data& data, const experiment_settings& settings) {
  const generator_list thread_rngs = create_generators(settings.thread_count, data.n_cols);
  omp_set_num_threads(settings.thread_count);
  // Without a results directory both fail to open, and what is written to them is dropped.
  const std::ofstream histogram_log("results/vastrn_histogram.log");
  std::ofstream experiment_log("results/vastrn.log");
  init_random_seeds(thread_rngs);  // starts the threads before anything is timed

  data.x.resize(data.n_cols);
  std::vector<double> step_scale(data.n_cols);
  experiment_result result{};
  result.progress.history.record(0.5 * sum_of_squares(data.observations), 1e-5);

  const double t0 = gettime_();
  std::cout << "Running experiment with " << settings.thread_count << " threads" << std::endl;
  std::cout.precision(16);  // for the lines of the rounds too, and left so
  std::cout << "beta = " << settings.beta << std::endl;
  fill_step_scale(data, settings.beta, step_scale);
  result.progress.elapsed = gettime_() - t0;

  const run_settings run{.step_scale = step_scale,
                         .f_opt = settings.f_opt,
                         .f_target = settings.f_target,
                         .threads_update = settings.thread_count,
                         .threads_eval = settings.thread_count,
                         .max_rounds = settings.max_rounds,
                         .evals_per_epoch = 1,
                         .beta_floor = floor_of(settings.beta)};
  const double t1 = gettime_();
  result.f_last = run_computation(data, run, thread_rngs, experiment_log, result.progress);
  result.run_time = gettime_() - t1;
  return result;
}

}  // namespace ravelin::descent
