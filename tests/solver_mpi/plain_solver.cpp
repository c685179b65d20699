/*
 * The solver fits x to b in the least-squares sense under a smoothed absolute-value penalty, with
 * a multiplier y beside it. Each outer iteration of plain_ravelin builds a gradient and a diagonal
 * D, lets pcg solve (D + A'A) dx = -gradient, and then updates x and y in place. The operator
 * works on local entries alone, so ranks communicate just through the sums in reduce, which all
 * ranks must reach in the same order. The order of the arithmetic matters, because results are
 * compared bit for bit.
 */
#include "tests/solver_mpi/plain_solver.hpp"

#include <mpi.h>

#include <cmath>
#include <cstdio>

namespace ravelin {
namespace {

using std::size_t;
using vector = std::vector<double>;

// Whether this is a call or a product depends on -fno-builtin-pow.
double sq(double v) { return std::pow(v, 2.0); }

// This is a collective call: all ranks must pass the same number of values. Several sums share a
// call to save round trips.
vector reduce(const vector& local) {
  vector global(local.size());
  MPI_Allreduce(local.data(), global.data(), static_cast<int>(local.size()), MPI_DOUBLE, MPI_SUM,
                MPI_COMM_WORLD);
  return global;
}

// n is passed separately because z and the gradient can be longer than the n local variables.
double dot(const vector& a, const vector& b, size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

double sum_of_squares(const vector& v, size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += sq(v[i]);
  return sum;
}

// out must not overlap v, since out[2 * i] is written before v[2 * i + 1] is last read. The length
// of v has to be even. With transpose, out[0] = Q[0][0] * v[0] + Q[1][0] * v[1].
void apply_G(const block_matrix& Q, bool transpose, std::span<const double> v, vector& out) {
  for (size_t i = 0; i < v.size() / 2; ++i) {
    for (size_t j = 0; j < 2; ++j) {
      out[2 * i + j] = 0.0;
      for (size_t k = 0; k < 2; ++k) {
        out[2 * i + j] += (transpose ? Q[k][j] : Q[j][k]) * v[2 * i + k];
      }
    }
  }
}

void apply_A(const block_operator& A, std::span<const double> v, vector& out) {
  apply_G(A.Q, true, v, out);
  for (size_t r = 0; r < v.size(); ++r) out[r] = out[r] * A.d[r];
  // A has more rows than columns when b is longer than x, and the surplus rows are zero: with 4
  // variables and 6 rows, entries 4 and 5.
  for (size_t r = v.size(); r < out.size(); ++r) out[r] = 0.0;
}

// The scaled copy in tmp is needed because apply_G cannot work in place. The result fills the
// first n entries of w; those beyond keep their old content and must not be read as part of it.
void apply_A_transpose_in_place(const block_operator& A, vector& w) {
  vector tmp(A.d.size());
  for (size_t r = 0; r < tmp.size(); ++r) tmp[r] = w[r] * A.d[r];
  apply_G(A.Q, false, tmp, w);
}

vector pcg(int rank, const block_operator& A, const vector& grad, const vector& diag_ata,
           const vector& D, const solver_settings& settings) {
  const size_t n = D.size();
  vector dx(n), p(n), r(n), z(grad.size());
  for (size_t i = 0; i < n; ++i) r[i] = -grad[i];
  // Dividing by the diagonal of D + A'A is the preconditioner. dx starts at zero, so the residual
  // is simply -grad.
  for (size_t i = 0; i < n; ++i) p[i] = z[i] = r[i] / (diag_ata[i] + D[i]);
  const vector first = reduce({sum_of_squares(grad, n), dot(z, r, n), sum_of_squares(r, n)});
  const double gg = first[0];
  double rz = first[1];

  for (int it = 0; it < settings.pcg_max; ++it) {
    apply_A(A, p, z);
    apply_A_transpose_in_place(A, z);
    // z first holds the matrix product and later, once r is updated, the preconditioned residual.
    for (size_t i = 0; i < n; ++i) z[i] = D[i] * p[i] + z[i];
    const double alpha = rz / reduce({dot(p, z, n)})[0];
    for (size_t i = 0; i < n; ++i) {
      dx[i] = p[i] * alpha + dx[i];
      r[i] = r[i] - z[i] * alpha;
    }
    for (size_t i = 0; i < n; ++i) z[i] = r[i] / (diag_ata[i] + D[i]);
    const vector sums = reduce({dot(z, r, n), sum_of_squares(r, n)});
    const double beta = sums[0] / rz;
    rz = sums[0];
    for (size_t i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    // Comparing squares avoids the roots. The sums are global, so all ranks leave the loop
    // together.
    if (sq(settings.pcg_tol) * gg >= sums[1]) {
      if (rank == 0) std::printf("pcg iteration %d \npcg re %e \n", it, std::sqrt(sums[1] / gg));
      break;
    }
  }
  return dx;
}

}  // namespace

void plain_ravelin(int rank, const local_problem& problem, std::span<double> x, std::span<double> y,
                   const solver_settings& settings) {
  const auto& [A, b, x_star] = problem;
  const size_t n = x.size();
  vector g(n), D(n), diag_ata(n), t(b.size());
  const double start = MPI_Wtime();
  for (size_t i = 0; i < n; ++i) {
    // This is entry i of the diagonal of A'A. For i = 3 it is Q[1][0]^2 * d[2]^2 + Q[1][1]^2 *
    // d[3]^2.
    for (size_t k = 0; k < 2; ++k) diag_ata[i] += sq(A.Q[i % 2][k]) * sq(A.d[i - i % 2 + k]);
  }

  for (int it = 0; it < settings.outer_max; ++it) {
    const auto root = [&](size_t i) { return std::sqrt(sq(settings.smoothing) + sq(x[i])); };
    for (size_t i = 0; i < n; ++i) g[i] = x[i] / root(i);
    // g lies within [-1, 1], so D cannot be negative as long as y stays in that range too. The
    // clamp below keeps it there; the first y comes from the caller.
    for (size_t i = 0; i < n; ++i) D[i] = (1.0 - g[i] * y[i]) / root(i);
    apply_A(A, x, t);
    for (size_t i = 0; i < t.size(); ++i) t[i] = t[i] - b[i];
    apply_A_transpose_in_place(A, t);
    for (size_t i = 0; i < n; ++i) t[i] = g[i] + t[i];
    const vector dx = pcg(rank, A, t, diag_ata, D, settings);

    for (size_t i = 0; i < n; ++i) x[i] = x[i] + dx[i] * 0.9;
    for (size_t i = 0; i < n; ++i) {
      // Algebraically this is g + D * dx, but the longer form rounds differently. It needs g and D
      // from before the step in x, and y takes the full step where x takes 0.9 of it.
      const double h = (y[i] + D[i] * dx[i]) - (y[i] - g[i]);
      y[i] = h >= 1.0 ? 1.0 : h <= -1.0 ? -1.0 : h;
    }
    for (size_t i = 0; i < n; ++i) t[i] = x[i] - x_star[i];
    const vector sums = reduce({sum_of_squares(t, n), sum_of_squares(x_star, n)});
    const double re = std::sqrt(sums[0]) / std::sqrt(sums[1]);
    if (rank == 0) {
      std::printf("re = %e at iteration %d at time %e \n", re, it, MPI_Wtime() - start);
    }
    if (settings.outer_tol >= re) break;
  }
}

}  // namespace ravelin
