// The options and the data of one training call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "plugins/common/csc_matrix.hpp"

namespace ravelin::trainer {

enum class loss_mode : std::uint64_t { squared_hinge = 0, logistic = 1, least_squares = 2 };

constexpr int MAXIMUM_THREADS = 24;  // only the default of `threads`; the limit is thread_limit()

// The fields are named as the user's options are; mexmorvane.m says what each does.
struct params {
  double tol = 0.1;
  double itol = 0.1;
  double tolpcg = 0.1;
  double beta = 0.5;
  double tau = 1.0;
  double mu = 0.01;
  double mxstepsize = 0.999;
  double initTau = 100.0;
  double initMu = 1.0;
  double reg = 0.01;
  double lsfactor = 0.8;  // the backtracking factor, which is no option
  double c1 = 0.00001;
  double c2 = 0.99;
  std::uint64_t maxCitr = 1000;
  std::uint64_t maxNitr = 1000;
  std::uint64_t maxitrpcg = 100;
  std::uint64_t verbose = 1;
  std::uint64_t mxIlinesearch = 20;
  loss_mode mode = loss_mode::logistic;
  std::uint64_t threads = MAXIMUM_THREADS;  // applied only when the option is given
};

struct problem_data {
  std::size_t n_instances;
  std::size_t n_features;
  csc_matrix instance_matrix;      // A, borrowed; column a_j is instance j
  std::span<const double> labels;  // b, borrowed
  std::vector<double> x{};         // the iterate, and in the end the solution

  // a_j, for a loop that takes the instances in order. The processor's own prefetcher does not keep
  // up with such a loop.
  sparse_column instance(std::size_t j) const {
    if (j + prefetch_distance < n_instances)
      prefetch(instance_matrix.column(j + prefetch_distance));
    return instance_matrix.column(j);
  }
};

// The host's printf. It may be called only on the thread that called the plug-in.
using printer [[gnu::format(printf, 1, 2)]] = int (*)(const char* format, ...);

}  // namespace ravelin::trainer
