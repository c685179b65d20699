/*
 * The tests check derivatives, loss values, the conjugate gradient solver and the line search on
 * one 4 by 12 problem or on small diagonal systems. A small_model evaluates the loss at its start
 * point, and value_at recomputes the objective independently, so finite differences can judge
 * gradient, hesvec and jacobi. The line search tests go through the search struct, whose
 * constructor runs stepsize, leaves m.loss at the trial point and collects warnings in the global
 * string printed. Many comparisons demand exact equality, so a change of rounding in the kernels
 * can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/common/mx_values.hpp"
#include "plugins/mexmorvane/conjugate_gradient.hpp"
#include "plugins/mexmorvane/curvature.hpp"
#include "plugins/mexmorvane/line_search.hpp"
#include "tests/plugins/sample_problem.hpp"

namespace {

using namespace ravelin;
using namespace ravelin::trainer;
using vector = std::vector<double>;

constexpr loss_mode all_modes[] = {loss_mode::squared_hinge, loss_mode::logistic,
                                   loss_mode::least_squares};

// A model at a point where some instances are active and some are not.
struct small_model {
  // Members are initialized in the order of their declaration, whatever this list says: A and
  // labels must come before data, which borrows from A, and data and options before sweep, model
  // and loss. Moving a member up could hand another one an object that is not built yet.
  explicit small_model(loss_mode mode, int threads = 1)
      : options{.reg = 0.3, .mode = mode}, sweep(data, threads) {
    omp_set_num_threads(threads);
    evaluate_loss(data.x, model, loss);
  }

  // The model's value from its definition, with none of the code under test.
  double value_at(const vector& x) const {
    // The sum has a smoothed absolute value that is 0 at x[i] = 0, a quadratic pull towards
    // x_anchor, and one loss term for each of the 12 columns of A, since a column holds one
    // instance.
    double f = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      f += model.btau * (std::hypot(model.bmu, x[i]) - model.bmu) +
           options.reg / 2 * std::pow(x[i] - model.x_anchor[i], 2);
    }
    for (std::size_t j = 0; j < 12; ++j) {
      double z = 0;
      for (auto p = A.col_start[j]; p < A.col_start[j + 1]; ++p)
        z += A.values[p] * x[A.row_index[p]];
      const double b = labels.values[j];
      // With b = 1 and z = 3 the squared hinge gives max(0, -2)^2 = 0, an inactive instance; with
      // z = 0.5 it gives 0.25. Least squares compares z with the label itself.
      f += options.mode == loss_mode::squared_hinge ? std::pow(std::max(0.0, 1 - b * z), 2)
           : options.mode == loss_mode::logistic    ? std::log(1 + std::exp(-b * z))
                                                    : std::pow(z - b, 2) / 2;
    }
    return f;
  }

  vector gradient_at(const vector& x, with_prox prox = with_prox::yes) const {
    // A fresh loss_state keeps m.loss untouched, so calls at other points cannot disturb the state
    // that a test is examining.
    loss_state there(data, options.mode);
    vector grad(4);
    evaluate_loss(x, model, there);
    gradient(x, grad, model, there, prox);
    return grad;
  }

  vector moved(double scale, const vector& v) const {
    vector x(4);
    for (std::size_t i = 0; i < 4; ++i) x[i] = scale * v[i] + data.x[i];
    return x;
  }

  mxArray A = sample::matrix(4, 12), labels = sample::labels();
  problem_data data{12, 4, borrow_sparse(&A), labels.values, {0.31, -0.23, 0.057, -0.41}};
  params options;
  instance_sweep sweep;
  newton_model model{data, options, sweep, 2.0, 0.5, {0.1, 0.2, -0.3, 0.4}};
  loss_state loss{data, options.mode};
};

TEST(Derivatives, AgreeWithFiniteDifferences) {
  // The central difference has an error of order h^2 = 1e-12 plus rounding of about 1e-16 / h =
  // 1e-10 times the values, both well inside the tolerance of 1e-6.
  constexpr double h = 1e-6;
  for (const loss_mode mode : all_modes) {
    for (const int threads : {1, 3, 16}) {  // plain additions, accumulators, atomic additions
      SCOPED_TRACE(testing::Message() << static_cast<int>(mode) << " on " << threads);
      small_model m(mode, threads);
      // Three threads need 8 numbers, twice the 4 variables, while 1 and 16 threads need none.
      // This pins the choice of strategy, so that the loop really covers all three.
      EXPECT_EQ(instance_sweep::accumulator_size(m.data, threads), threads == 3 ? 8u : 0u);
      const vector grad = m.gradient_at(m.data.x);
      curvature_state curvature(m.model);
      form_logit_weight(curvature, m.loss);
      jacobi(curvature, m.model, m.loss);

      for (std::size_t k = 0; k < 4; ++k) {
        // The NaN filling makes an entry that hesvec fails to write, or adds to without clearing,
        // show up in the comparisons.
        vector unit(4), column(4, NAN);
        unit[k] = 1;
        const vector ahead = m.moved(h, unit), behind = m.moved(-h, unit);
        EXPECT_NEAR(grad[k], (m.value_at(ahead) - m.value_at(behind)) / (2 * h), 1e-6);

        // The product with a unit vector is column k of the Hessian. Its entry k must match the
        // preconditioner's diagonal, and the whole column must match the change of the gradient
        // along x[k].
        hesvec(column, unit, m.model, m.loss, curvature);
        EXPECT_NEAR(curvature.precond_diag[k], column[k], 1e-12);
        const vector grad_ahead = m.gradient_at(ahead), grad_behind = m.gradient_at(behind);
        for (std::size_t i = 0; i < 4; ++i) {
          EXPECT_NEAR(column[i], (grad_ahead[i] - grad_behind[i]) / (2 * h), 1e-6);
        }
      }
    }
  }
}

TEST(Loss, LogisticValueSurvivesHugeMargins) {
  small_model m(loss_mode::logistic);
  for (std::size_t j = 0; j < 12; ++j) m.loss.margins[j] = 1000;
  // An exponential of 1000 overflows a double, so log(1 + exp(1000)) taken literally is infinite.
  // The true value is 1000 to full precision for a label of -1 and 0 for a label of 1, which makes
  // 4 * 1000.
  EXPECT_EQ(loss_value(m.model, m.loss), 4000);  // four labels are -1
}

struct cg_run {
  vector dx;
  cg_result result;
  int products = 0;
};

cg_run solve_diagonal(const vector& H, const vector& precond_diag, const vector& rhs,
                      cg_limits limits) {
  omp_set_num_threads(2);
  // dx starts as NaN, so the solver has to set its own starting point even when it makes no
  // iteration.
  cg_run run{vector(H.size(), NAN), {}};
  const auto product = [&](std::span<double> out, std::span<const double> v) {
    ++run.products;
    for (std::size_t i = 0; i < H.size(); ++i) out[i] = H[i] * v[i];
  };
  cg_workspace work(H.size());
  run.result = precond_cg({product, precond_diag, rhs}, limits, run.dx, work);
  return run;
}

TEST(ConjugateGradient, CountsTheIterationsThatMissTheTolerance) {
  // Three distinct eigenvalues take three iterations.
  const vector H{1, 2, 4}, ones{1, 1, 1};
  // The columns are the limits (tolerance, then iteration cap), the products and the count.
  // Meeting the tolerance in the third iteration leaves a count of 2, and stopping at a cap of 2
  // also leaves 2. The last case makes one product although the initial relative residual of 1 is
  // already below 5, so the test comes after an iteration.
  const std::tuple<cg_limits, int, std::uint64_t> cases[] = {
      {{1e-9, 100}, 3, 2}, {{1e-9, 2}, 2, 2}, {{1e-9, 0}, 0, 0}, {{5, 100}, 1, 0}};
  for (const auto& [limits, products, pcg_iters] : cases) {
    const cg_run run = solve_diagonal(H, ones, ones, limits);
    EXPECT_EQ(run.products, products);
    EXPECT_EQ(run.result.pcg_iters, pcg_iters);
    const double residual = std::hypot(1 - run.dx[0], 1 - 2 * run.dx[1], 1 - 4 * run.dx[2]);
    EXPECT_NEAR(run.result.pcg_relerr, residual / std::sqrt(3), 1e-12);
  }
  // Preconditioning with H itself gives a step of exactly 1 and a residual of exactly 0, which
  // equals the tolerance of 0.
  EXPECT_EQ(solve_diagonal(H, H, ones, {0, 100}).products, 1);  // equality meets the tolerance
}

TEST(ConjugateGradient, BreakdownsEndCleanly) {
  // With no practical cap, each run below has to end through the solver's own checks.
  const cg_limits endless{0.1, UINT64_MAX};
  const cg_run zero_rhs = solve_diagonal({1, 2}, {1, 2}, {0, 0}, endless);
  EXPECT_EQ(zero_rhs.dx, (vector{0, 0}));
  EXPECT_EQ(zero_rhs.result.pcg_iters, 0u);
  EXPECT_EQ(zero_rhs.result.pcg_relerr, 0);

  EXPECT_EQ(solve_diagonal({1, 0}, {1, 1}, {1, 1}, endless).dx, (vector{2, 2}));  // then pHp = 0
  // The zero on the preconditioner's diagonal must not be divided by. Leaving that residual entry
  // unscaled gives z = (3, 2), rz = pHp = 17 and a step of 1, hence dx = (3, 2).
  EXPECT_EQ(solve_diagonal({1, 2}, {0, 2}, {3, 4}, endless).dx, (vector{3, 2}));
  EXPECT_EQ(solve_diagonal({1e300}, {1e200}, {1e-100}, endless).dx, vector{0});  // rz underflows
  // The NaN reaches pHp and through the step length both entries of dx, yet the loop must still
  // end.
  EXPECT_TRUE(std::isnan(solve_diagonal({1, NAN}, {1, 1}, {1, 1}, endless).dx[0]));
}

std::string printed;
// Only the format text is kept; the variable arguments are ignored.
int record_print(const char* text, ...) { return printed += text, 0; }

struct search {
  // Along `scale` times the gradient.
  search(small_model& m, double scale) : dx(m.gradient_at(m.data.x)) {
    // The copy must be taken before dx is scaled, because stepsize needs the unscaled gradient
    // beside the direction.
    const vector grad = dx;
    for (double& entry : dx) entry *= scale;
    printed.clear();
    step_length = stepsize(m.model, {dx, grad}, m.loss, trial, record_print);

    // The trial point lies at 0.999 of the returned step, and m.loss must describe that same point
    // to the last bit.
    EXPECT_EQ(trial.x_trial, m.moved(0.999 * step_length, dx));
    vector grad_from_state(4);
    gradient(trial.x_trial, grad_from_state, m.model, m.loss, with_prox::yes);
    EXPECT_EQ(grad_from_state, m.gradient_at(trial.x_trial));
  }

  vector dx;
  trial_point trial{4};
  double step_length;
};

TEST(LineSearch, ShortensAStepThatOvershoots) {
  for (const loss_mode mode : all_modes) {
    small_model m(mode);
    m.options.reg = 0;
    const search s(m, -0.4);
    const double factor = mode == loss_mode::least_squares ? 0.5 : 0.8;
    EXPECT_LT(m.value_at(s.trial.x_trial), m.value_at(m.data.x));
    // Dividing by the shrink factor recovers the previous, longer trial, which must still lie
    // above the start. The search therefore did not shorten more than it had to.
    EXPECT_GT(m.value_at(m.moved(0.999 * s.step_length / factor, s.dx)), m.value_at(m.data.x));
    EXPECT_EQ(s.trial.grad_trial, m.gradient_at(s.trial.x_trial, with_prox::no));
    EXPECT_EQ(printed, "");
  }
}

TEST(LineSearch, UphillItWarnsOnceAndReturnsAnUntestedStep) {
  for (const loss_mode mode : {loss_mode::squared_hinge, loss_mode::logistic}) {
    small_model m(mode);
    const search s(m, 1);
    EXPECT_EQ(printed, "Warning!! Not a descent.\n");
    // This is 0.8^20. The trials run from 1 down to 0.8^19 = 0.0144..., and one more shrink
    // follows the last of them, so grad_trial belongs to a longer step than x_trial.
    EXPECT_EQ(s.step_length, 0.011529215046068483);
    const vector last_tested = m.moved(0.014411518807585602 * 0.999, s.dx);
    EXPECT_EQ(s.trial.grad_trial, m.gradient_at(last_tested, with_prox::no));
  }
}

TEST(LineSearch, LeastSquaresGivesUpSilentlyAfterFiftyTrials) {
  small_model m(loss_mode::least_squares);
  // Fifty halvings starting with a trial at 1 end at 2^-49. The scale of 1e9 keeps even that step
  // at about 1.8e-6 times the gradient, still clearly uphill.
  EXPECT_EQ(search(m, 1e9).step_length, 0x1p-49);
  EXPECT_EQ(printed, "");
}

TEST(LineSearch, WithoutTrialsTakesTheUnitStep) {
  small_model m(loss_mode::squared_hinge);
  m.options.mxIlinesearch = 0;
  const search s(m, -1);
  EXPECT_EQ(s.step_length, 1);
  EXPECT_EQ(s.trial.grad_trial, m.gradient_at(s.trial.x_trial, with_prox::no));
}

TEST(LineSearch, WithoutALimitEndsWhenTheStepUnderflows) {
  small_model m(loss_mode::logistic);
  m.options.mxIlinesearch = UINT64_MAX;
  // Shrinking by 0.8 stalls before it reaches zero: two of the smallest subnormal units times 0.8
  // is 1.6, which rounds back to 2. A search that waited for zero would not end.
  EXPECT_LT(search(m, -1e-9).step_length, 1e-320);  // too short for the curvature test
}

}  // namespace
