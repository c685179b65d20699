/*
 * Applies a 2-by-2 block Q along a vector, one pair of entries at a time. The products with G^T, A
 * and A^T all end up in that one loop and add only a transposed Q or a scaling by d.
 */
#include "solver_mpi/mpi_matvec.hpp"

#include <algorithm>
#include <cstddef>

namespace ravelin {

void Matvec::matvec_G_forward(const block_matrix& Q, std::span<const double> v,
                              std::span<double> out) {
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    // Both entries are read before either is stored, which is what allows `out` to be v itself.
    const pair product = block_product(Q, {v[i], v[i + 1]});
    out[i] = product[0];
    out[i + 1] = product[1];
  }
}

void Matvec::matvec_G_transpose(const block_matrix& Q, std::span<const double> v,
                                std::span<double> out) {
  matvec_G_forward(transposed(Q), v, out);
}

void Matvec::matvec_A_forward(const block_operator& A, std::span<const double> v,
                              std::span<double> out) {
  const std::size_t n_local = A.d.size();
  matvec_G_transpose(A.Q, v, out);
  for (std::size_t r = 0; r < n_local; ++r) out[r] *= A.d[r];
  std::ranges::fill(out.subspan(n_local), 0.0);
}

void Matvec::matvec_A_transpose(const block_operator& A, std::span<const double> w,
                                std::span<double> out) {
  const std::size_t n_local = A.d.size();
  for (std::size_t r = 0; r < n_local; ++r) out[r] = w[r] * A.d[r];
  matvec_G_forward(A.Q, out.first(n_local), out);
}

}  // namespace ravelin
