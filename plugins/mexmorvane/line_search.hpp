// The choice of step_length for the step x + mxstepsize * step_length * dx.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "plugins/mexmorvane/gradient.hpp"
#include "plugins/mexmorvane/model.hpp"

namespace ravelin::trainer {

struct search_direction {
  std::span<const double> dx;
  std::span<const double> grad;  // at x, with the proximal term
};

struct trial_point {
  explicit trial_point(std::size_t n_features) : x_trial(n_features), grad_trial(n_features) {}

  std::vector<double> x_trial;
  std::vector<double> grad_trial;  // without the proximal term
};

// Returns step_length. `loss` describes x on entry; on return x_trial is the end of the step, and
// `loss` describes that point. So does grad_trial, except after a search that ran out of trials:
// that returns an untested step, and grad_trial is of the last point that was tested.
double stepsize(const newton_model& model, search_direction direction, loss_state& loss,
                trial_point& trial, printer print);

}  // namespace ravelin::trainer
