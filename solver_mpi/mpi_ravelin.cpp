#include "solver_mpi/mpi_ravelin.hpp"

#include <mpi.h>
#include <sys/time.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "solver_mpi/mpi_matvec.hpp"
#include "solver_mpi/mpi_square.hpp"

namespace ravelin {
namespace {

constexpr double step_factor = 0.9;  // the fraction of dx that x takes

template <std::size_t count>
std::array<double, count> global_sums(const std::array<double, count>& local) {
  std::array<double, count> global;
  MPI_Allreduce(local.data(), global.data(), count, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  return global;
}

// diag_ata = the diagonal of G diag(d)^2 G^T
void form_diag_ata(const block_operator& A, std::span<double> diag_ata) {
  block_matrix Q_squared = A.Q;
  for (auto& row : Q_squared) row = {square(row[0]), square(row[1])};
  for (std::size_t i = 0; i < A.d.size(); ++i) diag_ata[i] = square(A.d[i]);
  Matvec::matvec_G_forward(Q_squared, diag_ata, diag_ata);
}

// g = x / root and D = (1 - g y) / root, where root = sqrt(smoothing^2 + x^2). With y = g, D would
// be the second derivative; the dual y stands in for one of its two factors g.
void linearise_l1_term(std::span<const double> x, std::span<const double> y, double smoothing,
                       newton_system& system) {
  const double smoothing_squared = square(smoothing);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double root = std::sqrt(smoothing_squared + square(x[i]));
    system.g[i] = x[i] / root;
    system.D[i] = (1.0 - system.g[i] * y[i]) / root;
  }
}

// x takes a fraction of dx. y takes its whole Newton step and is clipped to [-1, 1].
void take_step(const newton_system& system, std::span<double> x, std::span<double> y) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] += system.dx[i] * step_factor;
    // y cancels in exact arithmetic, but not in rounding.
    const double h = (y[i] + system.D[i] * system.dx[i]) - (y[i] - system.g[i]);
    y[i] = Ravelin::sgn(h) * (std::abs(h) < 1.0 ? std::abs(h) : 1.0);
  }
}

// ||x - x_star|| / ||x_star|| over all processes
double relative_error(std::span<const double> x, std::span<const double> x_star) {
  const double e2 = sum_of_squares(x.size(), [&](std::size_t i) { return x[i] - x_star[i]; });
  const double s2 = sum_of_squares(x.size(), [&](std::size_t i) { return x_star[i]; });
  const auto [E2, S2] = global_sums<2>({e2, s2});
  return std::sqrt(E2) / std::sqrt(S2);
}

// Nearly all the time goes to the inner iterations, so each of the three routines below, like
// hesvec, does all that it can in one pass over the vectors.

// dx = 0, r = -grad, p = r / (diag_ata + D). Returns the local {grad . grad, p . r, r . r}.
std::array<double, 3> start_solve(newton_system& s) {
  double rz = 0.0;
  const double rr = sum_of_squares(s.r.size(), [&](std::size_t i) {
    s.dx[i] = 0.0;
    s.r[i] = -s.grad[i];
    s.p[i] = s.r[i] / (s.diag_ata[i] + s.D[i]);
    rz += s.p[i] * s.r[i];
    return s.r[i];
  });
  return {rr, rz, rr};
}

// Given z = H p: r -= alpha z, then z = r / (diag_ata + D). Returns the local {z . r, r . r}.
std::array<double, 2> update_residual(newton_system& s, double alpha) {
  double rz = 0.0;
  const double rr = sum_of_squares(s.r.size(), [&](std::size_t i) {
    const double r = s.r[i] - s.z[i] * alpha;
    const double z = r / (s.diag_ata[i] + s.D[i]);
    s.r[i] = r;
    s.z[i] = z;
    rz += z * r;
    return r;
  });
  return {rz, rr};
}

// dx += alpha p, then p = z + beta p.
void update_directions(newton_system& s, double alpha, double beta) {
  for (std::size_t i = 0; i < s.p.size(); ++i) {
    const double p = s.p[i];
    s.dx[i] += p * alpha;
    s.p[i] = s.z[i] + beta * p;
  }
}

}  // namespace

newton_system::newton_system(const block_operator& op) : A(op) {
  const std::array vectors{&diag_ata, &g, &D, &grad, &dx, &p, &r, &z};
  static_assert(vectors.size() == n_vectors);
  for (std::vector<double>* vector : vectors) vector->resize(A.d.size());
}

void Ravelin::ravelin(int rank, const local_problem& problem, std::span<double> x,
                      std::span<double> y, const solver_settings& settings) {
  newton_system system(problem.A);
  const double start_time = rank == 0 ? get_wall_time() : 0.0;
  form_diag_ata(problem.A, system.diag_ata);

  for (int it = 0; it < settings.outer_max; ++it) {
    linearise_l1_term(x, y, settings.smoothing, system);
    direction(rank, problem.b, x, system, settings);
    take_step(system, x, y);

    const double re = relative_error(x, problem.x_star);
    if (rank == 0) {
      std::printf("re = %e at iteration %d at time %e \n", re, it, get_wall_time() - start_time);
      std::fflush(stdout);  // a launcher's pipe would hold the progress back until the end
    }
    if (settings.outer_tol >= re) break;
  }
}

void Ravelin::direction(int rank, std::span<const double> b, std::span<const double> x,
                        newton_system& system, const solver_settings& settings) {
  // grad = g + A^T (A x - b), to which the zero rows of A add nothing.
  std::vector<double>& grad = system.grad;
  Matvec::matvec_A_forward(system.A, x, grad);
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] -= b[i];
  Matvec::matvec_A_transpose(system.A, grad, grad);
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] += system.g[i];
  pcg(rank, system, settings);
}

void Ravelin::pcg(int rank, newton_system& system, const solver_settings& settings) {
  const auto [gg, first_rz, first_rr] = global_sums(start_solve(system));
  const double threshold = square(settings.pcg_tol) * gg;

  double rz = first_rz;
  for (int it = 0; it < settings.pcg_max; ++it) {
    const auto [pHp] = global_sums<1>({hesvec(system.A, system.D, system.p, system.z)});
    if (pHp == 0.0) return;  // as with a zero gradient: there is no step to take along p

    const double alpha = rz / pHp;
    const auto [new_rz, rr] = global_sums(update_residual(system, alpha));
    update_directions(system, alpha, new_rz / rz);
    rz = new_rz;

    if (threshold >= rr) {
      if (rank == 0) {
        std::printf("pcg iteration %d \n", it);
        std::printf("pcg re %e \n", std::sqrt(rr / gg));
      }
      return;
    }
  }
}

double Ravelin::hesvec(const block_operator& A, std::span<const double> D,
                       std::span<const double> v, std::span<double> out) {
  const block_matrix Q = A.Q;  // a copy that the stores cannot alias stays in registers
  double dot = 0.0;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    const Matvec::pair in{v[i], v[i + 1]};
    const Matvec::pair ata = Matvec::block_ATA(Q, {A.d[i], A.d[i + 1]}, in);
    const Matvec::pair product{D[i] * in[0] + ata[0], D[i + 1] * in[1] + ata[1]};
    out[i] = product[0];
    out[i + 1] = product[1];
    dot += in[0] * product[0];
    dot += in[1] * product[1];
  }
  return dot;
}

double Ravelin::get_wall_time() {
  timeval now;
  if (gettimeofday(&now, nullptr) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

}  // namespace ravelin
