#include "plugins/mexmorvane/morvane.hpp"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>

#include "plugins/common/gettime.hpp"
#include "plugins/mexmorvane/conjugate_gradient.hpp"
#include "plugins/mexmorvane/curvature.hpp"
#include "plugins/mexmorvane/gradient.hpp"
#include "plugins/mexmorvane/line_search.hpp"

namespace ravelin::trainer {
namespace {

// A sparse matrix of a few bytes can have billions of rows. Linux would grant the vectors one by
// one, and then kill the process, workspace and all, as they are filled.
bool exceeds_machine(const problem_data& data) {
  constexpr std::size_t bytes_per_feature = 14 * sizeof(double);  // newton_solver, at the most
  struct sysinfo machine;
  if (sysinfo(&machine) != 0) return false;
  const std::size_t bytes = (machine.totalram + machine.totalswap) * machine.mem_unit;
  return data.n_features > bytes / bytes_per_feature;
}

class newton_solver {
 public:
  newton_solver(problem_data& data, const params& options, run_history& history, printer print)
      : options_(options),
        x_(data.x),
        history_(history),
        print_(print),
        sweep_(data, options.mode == loss_mode::least_squares ? omp_get_max_threads() : 1),
        model_{.data = data,
               .options = options,
               .sweep = sweep_,
               .btau = options.initTau,
               .bmu = options.initMu,
               .x_anchor = std::vector<double>(data.n_features)},
        loss_(data, options.mode),
        curvature_(model_),
        cg_work_(data.n_features),
        trial_(data.n_features),
        grad_(data.n_features),
        rhs_(data.n_features),
        dx_(data.n_features) {
    x_.assign(data.n_features, 0.0);
  }

  solve_status continuation() {
    evaluate_loss(x_, model_, loss_);
    double itol = options_.itol;
    for (std::uint64_t cont_iter = 0; cont_iter < options_.maxCitr; ++cont_iter) {
      if (options_.verbose) print_("Continuation iteration %4d\n", static_cast<int>(cont_iter + 1));
      const solve_status status = newton_iterations(cont_iter, itol);
      if (status != solve_status::finished) return status;
      if (at_targets() && (options_.maxNitr == 0 || options_.tol > normg_)) break;

      model_.btau = lowered(model_.btau, options_.tau);
      model_.bmu = lowered(model_.bmu, options_.mu);
      if (at_targets()) itol = options_.tol;
    }
    return solve_status::finished;
  }

 private:
  bool at_targets() const { return model_.btau == options_.tau && model_.bmu == options_.mu; }

  double lowered(double value, double target) const {
    return value * options_.beta > target ? value * options_.beta : target;
  }

  // A negative bmu turns the l1 term into a reward, and once x_i^2 / bmu^2 overflows its gradient
  // is 0. Either way all stays finite, and the solve would converge to a wrong answer.
  bool l1_term_is_lost() const {
    if (options_.tau == 0.0) return false;  // there is none to lose, although btau may not be 0 yet
    if (model_.bmu <= 0.0) return true;
    const auto too_large = [bmu_sq = model_.bmu * model_.bmu](double value) {
      return !std::isfinite(value * value / bmu_sq);
    };
    // The norm bounds every entry, so an ordinary run never looks at them.
    return too_large(x_l1_norm_) && std::ranges::any_of(x_, too_large);
  }

  solve_status newton_iterations(std::uint64_t cont_iter, double itol) {
    for (std::uint64_t done = 0; done < options_.maxNitr; ++done) {
      if (l1_term_is_lost()) return solve_status::l1_term_lost;  // by a new bmu
      const cg_result solve = direction();
      const double step_length = stepsize(model_, {dx_, grad_}, loss_, trial_, print_);
      take_step(cont_iter);
      record_history();

      normg_ = std::sqrt(ddot(trial_.grad_trial, trial_.grad_trial));
      if (!std::isfinite(x_l1_norm_) || !std::isfinite(normg_)) return solve_status::not_finite;
      if (l1_term_is_lost()) return solve_status::l1_term_lost;  // by the new x
      matvecs_ += 2 * solve.pcg_iters + 4;
      if (options_.verbose) print_progress(done + 1, step_length, solve);
      if (itol > normg_) break;
    }
    return solve_status::finished;
  }

  // Solves H dx = -grad approximately.
  cg_result direction() {
    gradient(x_, grad_, model_, loss_, with_prox::yes);
    if (options_.mode == loss_mode::least_squares) {
      directionLeastSquares(rhs_, grad_);
    } else {
      form_logit_weight(curvature_, loss_);
      std::ranges::transform(grad_, rhs_.begin(), std::negate());
    }
    jacobi(curvature_, model_, loss_);

    const auto product = [this](std::span<double> out, std::span<const double> v) {
      hesvec(out, v, model_, loss_, curvature_);
    };
    return precond_cg({product, curvature_.precond_diag, rhs_},
                      {options_.tolpcg, options_.maxitrpcg}, dx_, cg_work_);
  }

  // x becomes the end of the step, which the line search has formed. The anchor stays at zero
  // through the first continuation iteration and follows one step behind x from then on.
  void take_step(std::uint64_t cont_iter) {
    if (cont_iter != 0) model_.x_anchor.swap(x_);
    x_.swap(trial_.x_trial);
  }

  // Records loss(x) + tau ||x||_1, with the clock stopped, and keeps ||x||_1.
  void record_history() {
    accumulated_time_ += gettime_() - time_mark_;
    x_l1_norm_ = parallel_sum(x_.size(), [&](std::size_t i) { return std::abs(x_[i]); });
    history_.record(loss_value(model_, loss_) + options_.tau * x_l1_norm_, accumulated_time_);
    time_mark_ = gettime_();
  }

  void print_progress(std::uint64_t newton_iter, double step_length, cg_result solve) const {
    const double nwtndec = std::sqrt(-ddot(grad_, dx_));
    print_(
        "ZRN iteration %3d, stepsize %1.2e, PCG iters. %4d, PCG rel. err. %1.2e, bmu/mu %2.1f, "
        "btau/tau %2.1f normg %1.2e matvecs %4d nwtndec %1.2e\n",
        static_cast<int>(newton_iter), step_length, static_cast<int>(solve.pcg_iters),
        solve.pcg_relerr, model_.bmu / options_.mu, model_.btau / options_.tau, normg_,
        static_cast<int>(matvecs_), nwtndec);
  }

  double time_mark_ = gettime_();  // first, so that the set-up counts
  double accumulated_time_ = 0.0;
  double x_l1_norm_ = 0.0;
  double normg_ = 0.0;  // ||grad_trial||
  std::uint64_t matvecs_ = 0;

  const params& options_;
  std::vector<double>& x_;
  run_history& history_;
  printer print_;

  instance_sweep sweep_;
  newton_model model_;
  loss_state loss_;  // describes x, except during a line search
  curvature_state curvature_;
  cg_workspace cg_work_;
  trial_point trial_;
  std::vector<double> grad_, rhs_, dx_;
};

}  // namespace

solve_status morvane(problem_data& data, const params& options, run_history& history,
                     printer print) {
  if (exceeds_machine(data)) return solve_status::out_of_memory;
  try {
    return newton_solver(data, options, history, print).continuation();
  } catch (const std::bad_alloc&) {
    return solve_status::out_of_memory;
  }
}

}  // namespace ravelin::trainer
