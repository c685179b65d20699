// The parallel loop over the instances that adds a multiple of each into one vector of features.
#pragma once

#include <omp.h>

#include <cstddef>
#include <span>
#include <vector>

#include "plugins/common/parallel.hpp"
#include "plugins/mexmorvane/records.hpp"

namespace ravelin::trainer {

// An atomic addition for each stored entry costs many times the arithmetic. So thread 0 adds
// straight into the result and every other thread into an accumulator of its own, unless those
// would be larger than the matrix; only then do the threads share the result.
class instance_sweep {
 public:
  // For teams of up to `threads`.
  instance_sweep(const problem_data& data, int threads);

  // The doubles that such a sweep allocates.
  static std::size_t accumulator_size(const problem_data& data, int threads);

  // visit(j, target) for every instance j. What it adds into `target` ends up added to `out`.
  template <class Visit>
  void add_into(std::span<double> out, Visit visit) {
#pragma omp parallel
    {
      const auto visit_share = [&](auto target) {
        const index_range share = thread_share(n_instances_);
        for (std::size_t j = share.begin; j < share.end; ++j) visit(j, target);
      };
      if (omp_get_num_threads() > 1 && accumulators_.empty()) {
        visit_share(shared_vector{out});
      } else {
        visit_share(exclusive_vector{own_target(out)});
#pragma omp barrier
        collect_share(out);
      }
    }
  }

 private:
  std::span<double> accumulator(int thread);
  std::span<double> own_target(std::span<double> out);
  void collect_share(std::span<double> out);

  std::size_t n_instances_;
  std::size_t n_features_;
  std::vector<double> accumulators_;  // for threads 1, 2, ...
};

}  // namespace ravelin::trainer
