// Vector kernels, and conjugate gradients with a diagonal preconditioner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ravelin::trainer {

// out = a x + y, where out may be x or y
void axpy(std::span<double> out, double a, std::span<const double> x, std::span<const double> y);

// x . y
double ddot(std::span<const double> x, std::span<const double> y);

// out = r / precond_diag, where a zero on the diagonal counts as 1
void psolve(std::span<double> out, std::span<const double> precond_diag, std::span<const double> r);

// H dx = rhs
struct linear_system {
  std::function<void(std::span<double> out, std::span<const double> v)> hesvec;  // out = H v
  std::span<const double> precond_diag;
  std::span<const double> rhs;
};

struct cg_limits {
  double tolpcg;  // on ||residual|| / ||rhs||
  std::uint64_t maxitrpcg;
};

struct cg_workspace {
  explicit cg_workspace(std::size_t n) : p(n), r(n), z(n) {}
  std::vector<double> p, r, z;
};

struct cg_result {
  std::uint64_t pcg_iters;  // the iterations that ended without meeting the tolerance
  double pcg_relerr;
};

// Solves the system approximately, starting from dx = 0.
cg_result precond_cg(const linear_system& system, cg_limits limits, std::span<double> dx,
                     cg_workspace& work);

}  // namespace ravelin::trainer
