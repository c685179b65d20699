/*
 * Evaluates one of three losses at a point and builds the gradients from it. evaluate_loss makes
 * the pass over the matrix: it clears grad_loss, and the routine of the chosen mode adds each
 * instance's share and keeps per-instance values in loss_state. loss_value and gradient then work
 * from those stored values without touching the matrix, so evaluate_loss must have run at the same
 * x first.
 */
#include "plugins/mexmorvane/gradient.hpp"

#include <algorithm>
#include <cmath>

#include "plugins/mexmorvane/conjugate_gradient.hpp"

namespace ravelin::trainer {
namespace {

// grad_loss += sum over the active j of -2 violations_j b_j a_j
void gradientSquaredHinge(std::span<const double> x, const problem_data& data, loss_state& loss) {
  // The indices are appended below, so those of the previous point must go first.
  loss.active_set.clear();
  for (std::size_t j = 0; j < data.n_instances; ++j) {
    const sparse_column a = data.instance(j);
    const double violation = 1.0 - column_dot(a, x) * data.labels[j];
    loss.violations[j] = violation;
    if (violation > 0) {
      loss.active_set.push_back(j);
      // With label 1 and a product of 0.25 the violation is 0.75, and the column is added -1.5
      // times.
      scatter(a, violation * -2.0 * data.labels[j], exclusive_vector{loss.grad_loss});
    }
  }
}

// grad_loss += sum_j b_j (sigma_j - 1) a_j
void gradientLogistic(std::span<const double> x, const problem_data& data, loss_state& loss) {
  for (std::size_t j = 0; j < data.n_instances; ++j) {
    const sparse_column a = data.instance(j);
    loss.margins[j] = column_dot(a, x);
    const double e = std::exp(-data.labels[j] * loss.margins[j]);
    // If e overflows to infinity, sigma is 0 and the slope is -1, the correct limit, so the
    // gradient stays usable where logit_loss does not.
    loss.sigma[j] = 1.0 / (e + 1.0);
    loss.logit_loss[j] = std::log(e + 1.0);
    const double logit_slope = loss.sigma[j] - 1.0;
    scatter(a, data.labels[j] * logit_slope, exclusive_vector{loss.grad_loss});
  }
}

// grad_loss += A (A^T x - b)
void gradientLeastSquares(std::span<const double> x, const newton_model& model, loss_state& loss) {
  const problem_data& data = model.data;
  model.sweep.add_into(loss.grad_loss, [&](std::size_t j, auto grad_loss) {
    const sparse_column a = data.instance(j);
    // Only the visit of j writes entry j, so the threads need no lock here.
    loss.ls_residual[j] = column_dot(a, x) - data.labels[j];
    scatter(a, loss.ls_residual[j], grad_loss);
  });
}

// log(1 + exp(t))
double softplus(double t) { return std::max(t, 0.0) + std::log1p(std::exp(-std::abs(t))); }

}  // namespace

loss_state::loss_state(const problem_data& data, loss_mode mode) : grad_loss(data.n_features) {
  if (mode == loss_mode::squared_hinge) {
    violations.resize(data.n_instances);
    active_set.reserve(data.n_instances);
  } else if (mode == loss_mode::logistic) {
    margins.resize(data.n_instances);
    sigma.resize(data.n_instances);
    logit_loss.resize(data.n_instances);
  } else {
    ls_residual.resize(data.n_instances);
  }
}

void evaluate_loss(std::span<const double> x, const newton_model& model, loss_state& loss) {
  parallel_for(loss.grad_loss.size(), [&](std::size_t i) { loss.grad_loss[i] = 0.0; });
  switch (model.options.mode) {
    case loss_mode::squared_hinge:
      return gradientSquaredHinge(x, model.data, loss);
    case loss_mode::logistic:
      return gradientLogistic(x, model.data, loss);
    case loss_mode::least_squares:
      return gradientLeastSquares(x, model, loss);
  }
}

double loss_value(const newton_model& model, const loss_state& loss) {
  if (model.options.mode == loss_mode::squared_hinge) {
    return parallel_sum(loss.active_set.size(), [&](std::size_t k) {
      const double violation = loss.violations[loss.active_set[k]];
      return violation * violation;
    });
  }
  if (model.options.mode == loss_mode::logistic) {
    return parallel_sum(loss.margins.size(), [&](std::size_t j) {
      // Taken from the margins because logit_loss can be infinite: at an exponent of 800 exp
      // overflows, while softplus gives 800.
      return softplus(-model.data.labels[j] * loss.margins[j]);
    });
  }
  return 0.5 * ddot(loss.ls_residual, loss.ls_residual);
}

void gradientNorm(std::span<const double> x, std::span<double> grad_reg, const newton_model& model,
                  with_prox prox) {
  const double ratio = model.btau / model.bmu;
  const double bmu_sq = model.bmu * model.bmu;
  parallel_for(x.size(), [&](std::size_t i) {
    // The derivative of the smoothed term, with bmu divided out of the root. For x_i = 3, bmu = 4
    // and btau = 2 it is 3 / 1.25 * 0.5 = 1.2.
    grad_reg[i] = x[i] / std::sqrt(x[i] * x[i] / bmu_sq + 1.0) * ratio;
    if (prox == with_prox::yes) grad_reg[i] += (x[i] - model.x_anchor[i]) * model.options.reg;
  });
}

void gradient(std::span<const double> x, std::span<double> grad, const newton_model& model,
              const loss_state& loss, with_prox prox) {
  // gradientNorm assigns and the loop below adds, so this order is required.
  gradientNorm(x, grad, model, prox);
  parallel_for(x.size(), [&](std::size_t i) { grad[i] += loss.grad_loss[i]; });
}

}  // namespace ravelin::trainer
