// The Hessian of the model, which is never formed:
//
//   H = diag(reg + c) + sum_j w_j a_j a_j^T,
//
// where c is the curvature of the smoothed l1 term and the weights w belong to the loss.
#pragma once

#include <span>
#include <vector>

#include "plugins/mexmorvane/gradient.hpp"
#include "plugins/mexmorvane/model.hpp"

namespace ravelin::trainer {

// The arrays of the other losses stay empty.
struct curvature_state {
  // Forms what depends on the data alone.
  explicit curvature_state(const newton_model& model);

  std::vector<double> reg_diag;      // reg + c
  std::vector<double> precond_diag;  // the diagonal of H

  std::vector<double> hinge_weight;  // squared hinge: w_j = 2 b_j^2, on the active set only
  std::vector<double> logit_weight;  // logistic: w_j = (1 - sigma_j) sigma_j
  std::vector<double> row_sq_sum;    // least squares, where w_j = 1: the diagonal of A A^T
};

// rhs = -grad, as a parallel loop like all the others of least squares
void directionLeastSquares(std::span<double> rhs, std::span<const double> grad);

// The logistic weights at the point that `loss` describes. Does nothing for the other losses.
void form_logit_weight(curvature_state& curvature, const loss_state& loss);

// Forms reg_diag and precond_diag at the iterate, which `loss` and the weights describe.
void jacobi(curvature_state& curvature, const newton_model& model, const loss_state& loss);

// out = H v at the point of the last call of jacobi. out must not be v.
void hesvec(std::span<double> out, std::span<const double> v, const newton_model& model,
            const loss_state& loss, const curvature_state& curvature);

}  // namespace ravelin::trainer
