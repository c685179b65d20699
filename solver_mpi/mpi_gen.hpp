// The synthetic test problem, whose minimiser is known in advance.
#pragma once

#include <cstdint>

#include "solver_mpi/mpi_problem.hpp"

namespace ravelin {

struct problem_recipe {
  std::int64_t k;      // bound on the global index of a nonzero entry of the minimiser
  double small_value;  // d alternates between these two, which sets the condition of A
  double large_value;
  block_matrix Q;  // orthogonal
};

class Generator {
 public:
  // Builds the block of process `rank` without communicating. Reseeds the C library's generator
  // from the clock.
  static local_problem strongly_convex(int rank, const block_sizes& sizes,
                                       const problem_recipe& recipe);
};

}  // namespace ravelin
