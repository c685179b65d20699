// The three losses, with z_j = a_j . x, and the gradient of the model.
//
//   squared hinge   sum_j max(0, 1 - b_j z_j)^2
//   logistic        sum_j log(1 + exp(-b_j z_j))
//   least squares   1/2 sum_j (z_j - b_j)^2
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "plugins/mexmorvane/model.hpp"

namespace ravelin::trainer {

// All that is known of the loss at one point. It does not depend on btau, bmu or the anchor, so
// what the line search found at the point it chose serves the next Newton iteration as it stands.
// The arrays of the other losses stay empty.
struct loss_state {
  loss_state(const problem_data& data, loss_mode mode);

  std::vector<double> grad_loss;

  std::vector<double> violations;       // squared hinge: 1 - z_j b_j
  std::vector<std::size_t> active_set;  // the j with violations_j > 0, in increasing order

  std::vector<double> margins;     // logistic: z_j
  std::vector<double> sigma;       // 1 / (exp(-b_j z_j) + 1)
  std::vector<double> logit_loss;  // log(exp(-b_j z_j) + 1), which may overflow

  std::vector<double> ls_residual;  // least squares: z_j - b_j
};

// Makes `loss` describe the point x, in one pass over the matrix.
void evaluate_loss(std::span<const double> x, const newton_model& model, loss_state& loss);

// The value of the loss at the point that `loss` describes, in a form safe at any finite margin.
double loss_value(const newton_model& model, const loss_state& loss);

enum class with_prox : bool { no, yes };

// grad_reg = the gradient at x of the smoothed l1 term, and of the proximal term if asked for
void gradientNorm(std::span<const double> x, std::span<double> grad_reg, const newton_model& model,
                  with_prox prox);

// grad = grad_reg + grad_loss, where `loss` describes x
void gradient(std::span<const double> x, std::span<double> grad, const newton_model& model,
              const loss_state& loss, with_prox prox);

}  // namespace ravelin::trainer
