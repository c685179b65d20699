// The primal-dual Newton method for
//
//   minimise  sum_i sqrt(smoothing^2 + x_i^2) + 1/2 ||A x - b||^2.
//
// No vector crosses processes: they meet only in sum reductions over MPI_COMM_WORLD, and every
// decision to stop rests on reduced values, so all of them take it together.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "solver_mpi/mpi_problem.hpp"

namespace ravelin {

struct solver_settings {
  int outer_max;     // limit of Newton iterations
  int pcg_max;       // limit of iterations of each inner solve
  double smoothing;  // of the l1 term
  double pcg_tol;    // an inner solve ends at this residual, relative to the gradient
  double outer_tol;  // the run ends at this distance to x_star, relative to its norm
};

// The Newton system (A^T A + diag(D)) dx = -grad, and the room to solve it.
struct newton_system {
  static constexpr int n_vectors = 8;

  explicit newton_system(const block_operator& op);

  const block_operator& A;
  std::vector<double> diag_ata;  // the diagonal of A^T A
  std::vector<double> g, D;      // gradient and primal-dual curvature of the smoothed l1 term
  std::vector<double> grad;      // gradient of the whole objective
  std::vector<double> dx;
  std::vector<double> p, r, z;  // work vectors of pcg
};

class Ravelin {
 public:
  // Collective. Iterates from the primal x and the dual y, in place; process 0 prints the progress.
  static void ravelin(int rank, const local_problem& problem, std::span<double> x,
                      std::span<double> y, const solver_settings& settings);

  // Collective. Given g and D at x, forms grad and solves for dx.
  static void direction(int rank, std::span<const double> b, std::span<const double> x,
                        newton_system& system, const solver_settings& settings);

  // Collective. Solves for dx by Jacobi-preconditioned conjugate gradients, starting from zero.
  static void pcg(int rank, newton_system& system, const solver_settings& settings);

  // out = (A^T A + diag(D)) v. Returns this process's part of v . out, which saves pcg a pass.
  static double hesvec(const block_operator& A, std::span<const double> D,
                       std::span<const double> v, std::span<double> out);

  // -1, 0 or 1; 0 for NaN.
  static int sgn(double v) { return (v > 0) - (v < 0); }

  // Seconds, or 0.0 when the clock cannot be read.
  static double get_wall_time();
};

}  // namespace ravelin
