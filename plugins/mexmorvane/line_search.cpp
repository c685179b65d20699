#include "plugins/mexmorvane/line_search.hpp"

#include <cmath>

#include "plugins/mexmorvane/conjugate_gradient.hpp"

namespace ravelin::trainer {
namespace {

// P(z) = btau bmu sum_i (sqrt(z_i^2 / bmu^2 + 1) - 1)
double smoothed_l1(std::span<const double> z, const newton_model& model) {
  const double bmu_sq = model.bmu * model.bmu;
  double sum = 0.0;
  for (const double z_i : z) sum += std::sqrt(z_i * z_i / bmu_sq + 1.0) - 1.0;
  return model.btau * model.bmu * sum;
}

// F(z) = P(z) + a classification loss, where `loss` describes z. The terms are added onto P one by
// one; those of the loss that is not running are empty.
double search_objective(std::span<const double> z, const newton_model& model,
                        const loss_state& loss) {
  double F = smoothed_l1(z, model);
  for (const std::size_t j : loss.active_set) F += loss.violations[j] * loss.violations[j];
  for (const double term : loss.logit_loss) F += term;
  return F;
}

// M(z) = P(z) + reg/2 ||z - x_anchor||^2 + 1/2 ||A^T z - b||^2, where `loss` describes z
double least_squares_merit(std::span<const double> z, const newton_model& model,
                           const loss_state& loss) {
  const double distance_sq = parallel_sum(z.size(), [&](std::size_t i) {
    return (z[i] - model.x_anchor[i]) * (z[i] - model.x_anchor[i]);
  });
  return smoothed_l1(z, model) + model.options.reg / 2 * distance_sq + loss_value(model, loss);
}

// Backtracks until both weak Wolfe tests hold; a NaN fails them. For the classification losses.
double stepsizeGeneral(const newton_model& model, search_direction direction, loss_state& loss,
                       trial_point& trial, printer print) {
  const params& options = model.options;
  const std::span<const double> x = model.data.x, dx = direction.dx;
  const auto move_to = [&](double step_length) {
    const double scale = step_length * options.mxstepsize;
    for (std::size_t i = 0; i < x.size(); ++i) trial.x_trial[i] = scale * dx[i] + x[i];
    evaluate_loss(trial.x_trial, model, loss);
  };

  const double F0 = search_objective(x, model, loss);
  const double gtd = ddot(direction.grad, dx);
  if (gtd > 0) print("Warning!! Not a descent.\n");

  double step_length = 1.0;
  for (std::uint64_t trials = 0; trials < options.mxIlinesearch; ++trials) {
    move_to(step_length);
    gradient(trial.x_trial, trial.grad_trial, model, loss, with_prox::no);
    const double F1 = search_objective(trial.x_trial, model, loss);
    const double gtd_trial = ddot(trial.grad_trial, dx);
    if (F1 <= options.c1 * step_length * gtd + F0 && gtd_trial >= options.c2 * gtd) {
      return step_length;
    }
    // Underflow stops the step from shrinking. Every further trial would repeat this one, and
    // their limit may be out of reach.
    if (step_length * options.lsfactor == step_length) break;
    step_length *= options.lsfactor;
  }

  move_to(step_length);
  if (options.mxIlinesearch == 0) {
    gradient(trial.x_trial, trial.grad_trial, model, loss, with_prox::no);
  }
  return step_length;
}

// The unit step, halved for as long as it raises the model. Far from zero the smoothed l1 term has
// almost no curvature, and unguarded Newton steps overshoot and diverge.
double stepsizeLeastSquares(const newton_model& model, std::span<const double> dx, loss_state& loss,
                            trial_point& trial) {
  constexpr int max_trials = 50;
  const double M0 = least_squares_merit(model.data.x, model, loss);
  const double acceptable = M0 + 1e-12 * std::abs(M0);  // rounding is no increase

  double step_length = 1.0;
  for (int trials = 1;; ++trials, step_length /= 2) {
    axpy(trial.x_trial, model.options.mxstepsize * step_length, dx, model.data.x);
    evaluate_loss(trial.x_trial, model, loss);
    if (least_squares_merit(trial.x_trial, model, loss) <= acceptable) break;
    if (trials == max_trials) break;
  }
  gradient(trial.x_trial, trial.grad_trial, model, loss, with_prox::no);
  return step_length;
}

}  // namespace

double stepsize(const newton_model& model, search_direction direction, loss_state& loss,
                trial_point& trial, printer print) {
  return model.options.mode == loss_mode::least_squares
             ? stepsizeLeastSquares(model, direction.dx, loss, trial)
             : stepsizeGeneral(model, direction, loss, trial, print);
}

}  // namespace ravelin::trainer
