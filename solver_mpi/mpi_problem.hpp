// One process's share of the problem. The whole is block diagonal over the processes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ravelin {

using block_matrix = std::array<std::array<double, 2>, 2>;  // [row][column]

struct block_sizes {
  std::int64_t n_local;  // unknowns; even, since the blocks of G pair entries 2i and 2i + 1
  std::int64_t m_local;  // rows
  std::int64_t k_local;  // nonzero entries of the minimiser
};

// A = [diag(d) G^T; 0], where G is block diagonal with copies of Q. Neither is ever stored.
struct block_operator {
  block_matrix Q;
  std::vector<double> d;  // n_local entries
};

struct local_problem {
  block_operator A;
  std::vector<double> b;       // m_local entries
  std::vector<double> x_star;  // minimises ||x||_1 + 1/2 ||A x - b||^2
};

}  // namespace ravelin
