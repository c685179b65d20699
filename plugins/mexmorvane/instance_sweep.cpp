/*
 * Hands each thread a target to add into, then folds the private targets into the result.
 */
#include "plugins/mexmorvane/instance_sweep.hpp"

#include <algorithm>

namespace ravelin::trainer {

instance_sweep::instance_sweep(const problem_data& data, int threads)
    : n_instances_(data.n_instances),
      n_features_(data.n_features),
      accumulators_(accumulator_size(data, threads)) {}

std::size_t instance_sweep::accumulator_size(const problem_data& data, int threads) {
  const auto team = static_cast<std::size_t>(threads);
  const std::size_t n_stored = data.instance_matrix.values(data.n_instances).size();
  // With 4 threads and 1000 stored entries, 250 features give 750 doubles and 251 give none.
  return data.n_features <= n_stored / team ? (team - 1) * data.n_features : 0;
}

std::span<double> instance_sweep::accumulator(int thread) {
  const std::size_t start = static_cast<std::size_t>(thread - 1) * n_features_;
  return std::span(accumulators_).subspan(start, n_features_);
}

std::span<double> instance_sweep::own_target(std::span<double> out) {
  if (omp_get_thread_num() == 0) return out;
  const std::span<double> own = accumulator(omp_get_thread_num());
  // The sums of the last sweep are still in here.
  std::ranges::fill(own, 0.0);
  return own;
}

void instance_sweep::collect_share(std::span<double> out) {
  // Each thread sums its own range of features over all the accumulators, so no two write the same
  // entry; all visits must be over by then.
  const index_range share = thread_share(n_features_);
  for (int thread = 1; thread < omp_get_num_threads(); ++thread) {
    const std::span<const double> part = accumulator(thread);
    for (std::size_t i = share.begin; i < share.end; ++i) out[i] += part[i];
  }
}

}  // namespace ravelin::trainer
