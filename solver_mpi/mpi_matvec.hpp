// Products with the block operators G and A. Nothing here communicates or allocates.
#pragma once

#include <array>
#include <span>

#include "solver_mpi/mpi_problem.hpp"

namespace ravelin {

class Matvec {
 public:
  using pair = std::array<double, 2>;  // entries 2i and 2i + 1 of a vector

  // In all four, the input and `out` may be the same array.

  // out = G v
  static void matvec_G_forward(const block_matrix& Q, std::span<const double> v,
                               std::span<double> out);
  // out = G^T v
  static void matvec_G_transpose(const block_matrix& Q, std::span<const double> v,
                                 std::span<double> out);
  // out = A v. A caller with no use for the zero rows passes an `out` of just n_local entries.
  static void matvec_A_forward(const block_operator& A, std::span<const double> v,
                               std::span<double> out);
  // out = A^T w. Only the first n_local entries of w are read.
  static void matvec_A_transpose(const block_operator& A, std::span<const double> w,
                                 std::span<double> out);

  // One block of A^T (A v), with the same bits as the two products above, for use in fused loops.
  static pair block_ATA(const block_matrix& Q, pair d, pair v) {
    const pair t = block_product(transposed(Q), v);
    return block_product(Q, {t[0] * d[0] * d[0], t[1] * d[1] * d[1]});
  }

 private:
  // Q v. Like every sum here it starts from 0.0, which decides the sign of a zero.
  static pair block_product(const block_matrix& Q, pair v) {
    return {0.0 + Q[0][0] * v[0] + Q[0][1] * v[1], 0.0 + Q[1][0] * v[0] + Q[1][1] * v[1]};
  }

  static block_matrix transposed(const block_matrix& Q) {
    return {{{Q[0][0], Q[1][0]}, {Q[0][1], Q[1][1]}}};
  }
};

}  // namespace ravelin
