#include "plugins/mexmorvane/conjugate_gradient.hpp"

#include <algorithm>
#include <cmath>

#include "plugins/common/parallel.hpp"

namespace ravelin::trainer {

void axpy(std::span<double> out, double a, std::span<const double> x, std::span<const double> y) {
  parallel_for(out.size(), [=](std::size_t i) { out[i] = a * x[i] + y[i]; });
}

double ddot(std::span<const double> x, std::span<const double> y) {
  return parallel_sum(x.size(), [=](std::size_t i) { return x[i] * y[i]; });
}

void psolve(std::span<double> out, std::span<const double> precond_diag,
            std::span<const double> r) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Reciprocal first, then the product: the quotient rounds differently.
    out[i] = (1.0 / (precond_diag[i] == 0.0 ? 1.0 : precond_diag[i])) * r[i];
  }
}

cg_result precond_cg(const linear_system& system, cg_limits limits, std::span<double> dx,
                     cg_workspace& work) {
  auto& [p, r, z] = work;
  std::ranges::fill(dx, 0.0);
  const double bb = ddot(system.rhs, system.rhs);
  if (bb == 0.0) return {0, 0.0};  // dx = 0 solves it

  std::ranges::copy(system.rhs, r.begin());
  psolve(p, system.precond_diag, r);
  double rz = ddot(r, p);
  double rr = bb;
  const double threshold = limits.tolpcg * (limits.tolpcg * bb);

  std::uint64_t pcg_iters = 0;
  for (; pcg_iters < limits.maxitrpcg; ++pcg_iters) {
    if (rz == 0.0) break;  // the residual has underflowed, and the next p would be 0 / 0
    system.hesvec(z, p);
    const double pHp = ddot(p, z);
    if (pHp == 0.0) break;  // no curvature along p, so no step length

    const double alpha = rz / pHp;
    axpy(dx, alpha, p, dx);
    axpy(r, -alpha, z, r);
    rr = ddot(r, r);
    if (threshold >= rr) break;
    if (std::isnan(alpha)) break;  // dx is NaN for good, and the limit may be out of reach

    psolve(z, system.precond_diag, r);
    const double rz_new = ddot(r, z);
    axpy(p, rz_new / rz, p, z);
    rz = rz_new;
  }
  return {pcg_iters, std::sqrt(rr / bb)};
}

}  // namespace ravelin::trainer
