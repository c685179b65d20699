/*
 * Applies the Hessian of a regularised loss to a vector and forms its diagonal: a diagonal
 * regulariser part plus A W A^T, where an instance is a column of A and W holds its weight, 1 for
 * least squares. The curvature_state constructor computes the parts that do not depend on x. At a
 * new point form_logit_weight comes first in logistic mode, then jacobi, which leaves reg_diag for
 * hesvec to use; without it hesvec would find zeros or old values there.
 */
#include "plugins/mexmorvane/curvature.hpp"

#include <cmath>

namespace ravelin::trainer {
namespace {

// The function i -> reg + c_i, where c_i = (btau / bmu) / (1 + x_i^2 / bmu^2)^(3/2).
auto regulariser_diagonal(const newton_model& model) {
  // With q = 2, m = 1 and x_i^2 = 3, g is 4 and the term added to reg is 2 / (4 * 2) = 0.25. x is
  // viewed through a span, so the function must not outlive it.
  return [x = std::span(model.data.x), q = model.btau / model.bmu, m = model.bmu * model.bmu,
          reg = model.options.reg](std::size_t i) {
    const double g = x[i] * x[i] / m + 1.0;
    return reg + q / (g * std::sqrt(g));
  };
}

// visit(a_j, w_j) for each instance that has a weight under a classification loss, in order.
template <class Visit>
void for_each_weighted(const newton_model& model, const loss_state& loss,
                       const curvature_state& curvature, Visit visit) {
  if (model.options.mode == loss_mode::squared_hinge) {
    const csc_matrix& A = model.data.instance_matrix;
    const std::span<const std::size_t> active = loss.active_set;
    for (std::size_t k = 0; k < active.size(); ++k) {
      if (k + prefetch_distance < active.size()) prefetch(A.column(active[k + prefetch_distance]));
      // hinge_weight is indexed by instance, not by place in the active set.
      visit(A.column(active[k]), curvature.hinge_weight[active[k]]);
    }
  } else {
    // Logistic mode: both callers turn least squares away first, as logit_weight is empty there.
    for (std::size_t j = 0; j < model.data.n_instances; ++j) {
      visit(model.data.instance(j), curvature.logit_weight[j]);
    }
  }
}

void jacobiLeastSquares(curvature_state& curvature, const newton_model& model) {
  const auto diagonal = regulariser_diagonal(model);
  parallel_for(model.data.n_features, [&](std::size_t i) {
    curvature.reg_diag[i] = diagonal(i);
    curvature.precond_diag[i] = curvature.reg_diag[i] + curvature.row_sq_sum[i];
  });
}

// out += A (A^T v)
void hesvecLeastSquares(std::span<double> out, std::span<const double> v,
                        const newton_model& model) {
  model.sweep.add_into(out, [&](std::size_t j, auto target) {
    const sparse_column a = model.data.instance(j);
    scatter(a, column_dot(a, v), target);
  });
}

}  // namespace

curvature_state::curvature_state(const newton_model& model)
    : reg_diag(model.data.n_features), precond_diag(model.data.n_features) {
  const problem_data& data = model.data;
  if (model.options.mode == loss_mode::squared_hinge) {
    hinge_weight.reserve(data.n_instances);
    // This is 2 b^2, so a label of 1 or -1 gives 2.
    for (const double b : data.labels) hinge_weight.push_back((b + b) * b);
  } else if (model.options.mode == loss_mode::logistic) {
    logit_weight.resize(data.n_instances);
  } else {
    row_sq_sum.resize(data.n_features);
    model.sweep.add_into(row_sq_sum, [&](std::size_t j, auto target) {
      scatter_squares(data.instance(j), 1.0, target);
    });
  }
}

void directionLeastSquares(std::span<double> rhs, std::span<const double> grad) {
  parallel_for(rhs.size(), [=](std::size_t i) { rhs[i] = -grad[i]; });
}

void form_logit_weight(curvature_state& curvature, const loss_state& loss) {
  for (std::size_t j = 0; j < loss.sigma.size(); ++j) {
    // Largest at sigma = 0.5, where it is 0.25; near 0 or 1 the instance hardly counts.
    curvature.logit_weight[j] = (1.0 - loss.sigma[j]) * loss.sigma[j];
  }
}

void jacobi(curvature_state& curvature, const newton_model& model, const loss_state& loss) {
  if (model.options.mode == loss_mode::least_squares) return jacobiLeastSquares(curvature, model);

  const auto diagonal = regulariser_diagonal(model);
  for (std::size_t i = 0; i < model.data.n_features; ++i) {
    curvature.precond_diag[i] = curvature.reg_diag[i] = diagonal(i);
  }
  // Entry i gains the sum of w_j a_ij^2: entries 2 and 3, both with weight 0.25, add 1 + 2.25 =
  // 3.25. One thread does it all, as exclusive_vector requires.
  for_each_weighted(model, loss, curvature, [&](sparse_column a, double weight) {
    scatter_squares(a, weight, exclusive_vector{curvature.precond_diag});
  });
}

void hesvec(std::span<double> out, std::span<const double> v, const newton_model& model,
            const loss_state& loss, const curvature_state& curvature) {
  // Overwrites out, so it needs no clearing, but it must not share memory with v, which is read
  // again below.
  parallel_for(v.size(), [&](std::size_t i) { out[i] = curvature.reg_diag[i] * v[i]; });
  if (model.options.mode == loss_mode::least_squares) return hesvecLeastSquares(out, v, model);

  for_each_weighted(model, loss, curvature, [&](sparse_column a, double weight) {
    scatter(a, weight * column_dot(a, v), exclusive_vector{out});
  });
}

}  // namespace ravelin::trainer
