/*
 * Tests a plugin that minimises a loss of A^T x against the labels plus tau times a smoothed
 * ||x||_1. Continuation iterations move tau and mu to their targets, and within each run Newton
 * iterations whose systems are solved by PCG. options() builds the option struct, train() runs a
 * call and gathers its outputs and printed text, and expect_rejected() checks a refusal. The
 * OpenMP thread count outlives a call, so the tests that check it set it first.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>

#include "tests/plugins/sample_problem.hpp"

namespace {

using namespace host;
using sample::with_first_value;
using vector = std::vector<double>;
using option_list = std::vector<std::pair<std::string, double>>;

// x has an entry for each of the 4 rows, and b one for each of the 12 columns.
const mxArray A = sample::matrix(4, 12), b = sample::labels();

mxArray options(const option_list& given) {
  std::vector<std::pair<std::string, mxArray>> fields;
  for (const auto& [key, value] : given) fields.emplace_back(key, scalar(value));
  return record(fields);
}

struct training {
  vector x, history_f, history_t;
  double run_time;
  std::string printed;

  // What follows `label` on every line that has it.
  vector numbers_after(const std::string& label) const {
    vector numbers;
    for (auto at = printed.find(label); at != std::string::npos; at = printed.find(label, at + 1)) {
      // stod stops at the first character that cannot continue the number, so the 20 characters
      // may run into the words that follow.
      numbers.push_back(std::stod(printed.substr(at + label.size(), 20)));
    }
    return numbers;
  }
};

// One thread fixes the order of the sums, so that a run repeats to the bit. A threads option in
// `given` still takes precedence.
training train(const option_list& given, const mxArray& labels = b, const mxArray& matrix = A) {
  omp_set_num_threads(1);
  const call_result result = call(4, {labels, matrix, options(given)});
  const auto values = [&](std::size_t k) { return result.outputs[k].value().values; };
  // The plugin returns the run time second, ahead of the two histories, while the struct holds it
  // after them.
  return {values(0), values(2), values(3), values(1).at(0), result.printed};
}

// A refusal is not raised as an error: the plugin prints one line, sets the first output to a
// 0-by-0 matrix and leaves the others unset. The whole printed text is compared, so a call that
// fails after its iterations have begun needs verbose = 0.
void expect_rejected(const call_result& result, const std::string& line) {
  EXPECT_EQ(result.printed, "Error: " + line + "\n");
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.outputs[0].value().dimensions, zeros(0, 0).dimensions);
  for (std::size_t k = 1; k < result.outputs.size(); ++k) EXPECT_FALSE(result.outputs[k]);
}

TEST(Training, ReproducesTheRecordedRuns) {
  const struct {
    double mode;
    std::size_t iterations;
    double matvecs, f;
    vector x;
  } runs[] = {
      {0,
       10,
       60,
       8.93741211279668,
       {-0.04540077067783, -0.051867132773301551, 0.07004392949873231, -0.1490785069635818}},
      {1,
       13,
       70,
       7.13833565055619,
       {-0.059966016028803942, -0.065611675144413351, 0.091206824895500443, -0.31835311259412152}},
      {2,
       9,
       52,
       4.61968256546498,
       {-0.038712168171303976, -0.04295475084157524, 0.058476020898809843, -0.14840977062003807}}};
  for (const auto& expected : runs) {
    const training run = train({{"mode", expected.mode}});
    // With a slack of 0 EXPECT_NEAR demands equality, so modes 0 and 2 must reproduce x to the
    // bit.
    const double slack = expected.mode == 1 ? 1e-14 : 0;  // for the math library's exp
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(run.x.at(i), expected.x[i], slack);
    ASSERT_EQ(run.history_f.size(), expected.iterations);
    EXPECT_NEAR(run.history_f.back(), expected.f, 1e-14);
    // The printed count accumulates over the run, so the last line has the total.
    EXPECT_EQ(run.numbers_after("matvecs").back(), expected.matvecs);
    ASSERT_EQ(run.history_t.size(), expected.iterations);
    EXPECT_TRUE(std::ranges::is_sorted(run.history_t));
    EXPECT_LE(run.history_t.back(), run.run_time);
  }
}

TEST(Training, ReproducesTheRecordedRunsOfAnIllConditionedProblem) {
  // Differences along a chain. Most solves end at maxitrpcg, and any other rounding shows in x.
  constexpr std::size_t n = 200;
  mxArray chain = zeros(n, n);
  for (std::size_t j = 0; j < n; ++j) chain.values[j * n + j] = 300;
  // Values are stored by column. Column j has 300 in row j and -300 in the row above, so entry j
  // of A^T x is 300 (x_j - x_(j-1)).
  for (std::size_t j = 1; j < n; ++j) chain.values[j * n + j - 1] = -300;
  // These figures are compared for equality, which suits modes 0 and 2 but not mode 1 with its
  // dependence on exp.
  const std::tuple<double, double, double, double> runs[] = {
      // mode, matvecs, f, x_1
      {0, 12304, 59.53707530937876, 0.0022434264303234407},
      {2, 7574, 52.07527695487983, 0.0011913129103250037}};
  for (const auto& [mode, matvecs, f, x_1] : runs) {
    const training run = train({{"mode", mode}}, column(vector(n, 1)), as_sparse(chain));
    EXPECT_EQ(run.numbers_after("matvecs").back(), matvecs);
    EXPECT_EQ(run.history_f.back(), f);
    EXPECT_EQ(run.x.at(0), x_1);
  }
}

TEST(Training, PrintsAnIterationThatCanBeWorkedOutByHand) {
  // At x = 0 the gradient is -6 and the Hessian 4 + btau / bmu + reg = 8, so dx = 0.75, x = 0.375,
  // normg = |2 (2 x - 3) + 3 x / sqrt(x^2 + 1)| = 3.447 and nwtndec = sqrt(6 * 0.75) = 2.121.
  const option_list given{{"mode", 2},    {"initTau", 3}, {"tau", 2},         {"reg", 1},
                          {"maxCitr", 1}, {"maxNitr", 1}, {"mxstepsize", 0.5}};
  // btau starts at 3 and bmu at 1, so the Hessian is 4 + 3 / 1 + 1. The printed ratios are 1 /
  // 0.01 = 100 and 3 / 2 = 1.5.
  const training run = train(given, scalar(3), as_sparse(scalar(2)));
  EXPECT_EQ(run.printed,
            "Continuation iteration    1\n"
            "ZRN iteration   1, stepsize 1.00e+00, PCG iters.    0, PCG rel. err. 0.00e+00, "
            "bmu/mu 100.0, btau/tau 1.5 normg 3.45e+00 matvecs    4 nwtndec 2.12e+00\n");
  // mxstepsize scales the Newton step to 0.5 * 0.75, while the printed stepsize, the factor from
  // the line search, stays 1.
  EXPECT_EQ(run.x, vector{0.375});
  // The history records 1/2 (0.75 - 3)^2 + 2 * 0.375 = 3.28125. It weighs |x| by the target tau of
  // 2 and not the current 3, and leaves out reg and the smoothing.
  EXPECT_EQ(run.history_f, vector{2.25 * 2.25 / 2 + 2 * 0.375});
  // 0.7 is cut to the integer 0, which silences the run.
  EXPECT_EQ(train({{"verbose", 0.7}}).printed, "");
}

TEST(Training, FollowsItsScheduleAndLimits) {
  // A limit of -1 gives the same 8 and 13 as the defaults do. With beta = 1 the targets are not
  // reached, so only maxCitr ends the run, at 1000 unless given. An itol of 1e9 lets each stage
  // before the targets stop after one Newton iteration, and an itol of 0 drives the stage to the
  // default maxNitr of 1000. In the last case seven stages take one iteration each, and the two at
  // the targets take 50 each, 107 in all.
  const std::tuple<option_list, std::size_t, std::size_t> cases[] = {
      // options, continuation iterations, Newton iterations
      {{{"maxCitr", 0}}, 0, 0},
      {{{"maxNitr", 0}, {"tol", 0}}, 8, 0},
      {{{"maxCitr", -1}, {"maxNitr", -1}, {"maxitrpcg", -1}, {"mxIlinesearch", -1}}, 8, 13},
      {{{"beta", 1}, {"maxCitr", 11}, {"itol", 1e9}}, 11, 11},
      {{{"beta", 1}, {"itol", 1e9}}, 1000, 1000},
      {{{"maxCitr", 1}, {"itol", 0}}, 1, 1000},
      {{{"initTau", 1}, {"initMu", 0.01}, {"itol", 1e9}, {"tol", 1e9}}, 1, 1},
      {{{"tau", 500}, {"mu", 2}, {"itol", 1e9}, {"tol", 1e9}}, 2, 2},
      // At the targets tol takes over from itol, and the histories grow to any length.
      {{{"itol", 1e9}, {"tol", 0}, {"maxCitr", 9}, {"maxNitr", 50}}, 9, 7 + 2 * 50}};
  for (const auto& [given, stages, iterations] : cases) {
    const training run = train(given);
    EXPECT_EQ(run.numbers_after("Continuation iteration").size(), stages);
    EXPECT_EQ(run.history_f.size(), iterations);
    // x starts at zero, so it is still zero exactly when no Newton iteration has run.
    EXPECT_EQ(run.x == vector(4), iterations == 0);
  }
}

TEST(Training, EachTuningOptionReachesTheSolver) {
  // Neither an unknown name nor this lsfactor changes the result of a run without options.
  const vector usual = train({{"no_such_option", 7}, {"lsfactor", 0.1}}).x;
  EXPECT_EQ(usual, train({}).x);
  for (const auto& option :
       option_list{{"tolpcg", 1e-6}, {"maxitrpcg", 1}, {"c1", 0.9}, {"c2", 0.01}}) {
    EXPECT_NE(train({option}).x, usual) << option.first;
  }
  // The objective is convex, so no step meets a c1 of 9. The search goes on to its limit of 2
  // reductions and prints 0.64 = 0.8 * 0.8.
  EXPECT_EQ(train({{"c1", 9}, {"mxIlinesearch", 2}}).numbers_after("stepsize").at(0), 0.64);
}

TEST(Training, TheDefaultThresholdsLieWhereTheHelpSays) {
  // For |x| < 1 this hinge loss is the parabola 3 - 2 x + 3 x^2. The fraction t of its Newton step
  // passes the Wolfe tests when c1 <= t (1 - t / 2) and c2 >= 1 - t, and leaves normg = 2 |1 - t|.
  const auto with_fraction = [](double t, option_list given) {
    given.insert(
        given.end(),
        {{"mode", 0}, {"tau", 0}, {"initTau", 0}, {"mu", 1}, {"reg", 0}, {"mxstepsize", t}});
    // The labels 1, 1 and -1 give 2 (1 - x)^2 + (1 + x)^2, which is the parabola above.
    return train(given, column({1, 1, -1}), as_sparse(matrix(1, 3, {1, 1, 1})));
  };
  // The pairs bracket c1 = 1e-5 and c2 = 0.99. At t = 2 - 1.01e-5 the first test has t (1 - t / 2)
  // = 1.01e-5 and passes, and at 2 - 0.99e-5 it has 0.99e-5 and fails. At t = 0.0101 the second
  // has 1 - t = 0.9899, and at 0.0099 it has 0.9901, just too much.
  for (const auto& [t, accepted] :
       {std::pair{2 - 1.01e-5, true}, {2 - 0.99e-5, false}, {0.0101, true}, {0.0099, false}}) {
    const training run = with_fraction(t, {{"maxCitr", 1}, {"maxNitr", 1}});
    EXPECT_EQ(run.numbers_after("stepsize").at(0) == 1, accepted) << t;
  }
  // This brackets a default of 0.1 for both tolerances. A normg of 0.099 ends the run after one
  // iteration. At 0.101 a second is needed, which multiplies normg by 1 - t = 0.0505 and leaves
  // about 0.005.
  for (const auto& [normg, iterations] : {std::pair{0.099, 1u}, {0.101, 2u}}) {
    for (const char* lifted : {"tol", "itol"}) {  // so that the other one decides
      const training run = with_fraction(1 - normg / 2, {{lifted, 1e9}});
      EXPECT_EQ(run.history_f.size(), iterations) << lifted;
    }
  }
}

TEST(Training, LeastSquaresConvergesWhereTheUnitStepDiverges) {
  const training run = train({{"mode", 2}}, column({1, 2, 3, 4, 5, 6}), sample::matrix(20, 6));
  EXPECT_EQ(run.history_f.size(), 20u);
  EXPECT_NEAR(run.history_f.back(), 4.798, 5e-4);
}

TEST(Training, AZeroGradientIsSolvedAtOnce) {
  for (const double mode : {0, 1, 2}) {
    // Zero labels make the gradient at x = 0 vanish in every mode, so each of the 8 stages ends
    // after a single iteration. The matrices without rows or without columns must take the same
    // path.
    for (const mxArray& matrix : {A, as_sparse(zeros(0, 12)), as_sparse(zeros(3, 0))}) {
      const training run = train({{"mode", mode}, {"threads", 3}}, zeros(12, 1), matrix);
      EXPECT_EQ(run.x, vector(mxGetM(&matrix)));
      EXPECT_EQ(run.history_f.size(), 8u);
    }
  }
}

TEST(Training, StopsAndRejectsOnceTheModelCannotBeEvaluated) {
  // The limits of -1 leave it to the check for finite values to end such a run early.
  const auto endless = [](const char* key, double value) {
    return option_list{{key, value}, {"maxNitr", -1}, {"maxitrpcg", -1}, {"mxIlinesearch", -1}};
  };
  const char* not_finite = "x or its gradient is not finite; check the options and the scaling.";
  const char* lost = "the l1 term cannot be evaluated; choose a larger, positive mu.";
  // Squared, 1e-200 underflows to zero, so that 0^2 / mu^2 is 0 / 0 just as it is with mu = 0.
  const std::pair<option_list, std::string> cases[] = {
      {endless("initTau", INFINITY), not_finite},
      {endless("mxstepsize", INFINITY), not_finite},
      {{{"mu", 0}}, lost},
      {{{"mu", -0.01}}, lost},
      {{{"mu", 1e-155}}, lost},
      {{{"mu", 1e-200}}, lost},
      {{{"mu", -0.01}, {"initMu", -0.01}, {"maxCitr", 1}}, lost},
      {{{"mu", 0}, {"initMu", 0}}, lost},
      {{{"mu", 1e-200}, {"initMu", 1e-200}}, lost},  // the quotient is 0 / 0 from the start
      // It overflows only with the last step of the run, which is finite but far too long.
      {{{"mu", 0}, {"initMu", 1e-150}, {"mxstepsize", 1e175}, {"maxCitr", 1}, {"maxNitr", 1}},
       lost}};
  for (const double mode : {0, 1, 2}) {
    // `given` is a copy, so the options added for one mode do not pile up in the next.
    for (auto [given, line] : cases) {
      given.insert(given.end(), {{"mode", mode}, {"verbose", 0}, {"threads", 1}});
      SCOPED_TRACE(testing::PrintToString(given));
      expect_rejected(call(4, {b, A, options(given)}), line);
    }
  }
}

TEST(Training, AVanishingMuServesWhileNoL1TermIsLost) {
  // Least squares with A = I and b = 3 has the minimiser 3 - tau in each entry.
  const std::pair<option_list, double> cases[] = {
      {{{"mode", 2}, {"mu", 0}, {"maxCitr", 30}}, 2},
      {{{"mode", 2}, {"mu", 1e-150}}, 2},
      {{{"mode", 2}, {"mu", 2e-154}}, 2},  // the quotient overflows for ||x||_1, but for no entry
      {{{"mode", 2}, {"mu", 0}, {"tau", 0}}, 3}};
  // With the default tau of 1 the minimiser is 3 - 1 = 2. For mu = 2e-154 an entry gives 2^2 /
  // mu^2 = 1e308, which a double holds, but ||x||_1 = 4 would give 4e308, which it does not.
  for (const auto& [given, minimiser] : cases) {
    const training run = train(given, column({3, 3}), as_sparse(matrix(2, 2, {1, 0, 0, 1})));
    EXPECT_EQ(run.x, vector(2, minimiser)) << testing::PrintToString(given);
  }
}

TEST(Gateway, CreatesOnlyTheOutputsAskedFor) {
  omp_set_num_threads(2);
  const std::vector<std::size_t> shapes[] = {{4, 1}, {1, 1}, {13, 1}, {13, 1}};
  for (int count = 1; count <= 4; ++count) {
    const call_result result = call(count, {b, A});
    for (std::size_t k = 0; k < result.outputs.size(); ++k) {
      EXPECT_EQ(result.outputs[k].value().dimensions, shapes[k]);
    }
  }
  // With no output asked for, the first one is still set, to an empty matrix.
  EXPECT_EQ(call(0, {b, A}).outputs[0].value().dimensions, zeros(0, 0).dimensions);
  // Without a threads option the caller's count of 2 stands.
  EXPECT_EQ(omp_get_max_threads(), 2);

  // The input has passed by the time that the outputs are counted.
  expect_rejected(call(5, {b, A, options({{"threads", 4}})}), "maximum four output arguments.");
  EXPECT_EQ(omp_get_max_threads(), 4);
}

TEST(Gateway, RejectsBadDataAndLeavesTheThreadCount) {
  // This asks for a count other than the 2 set below, so a call that applied its options before
  // refusing the data would be noticed.
  const mxArray five = options({{"threads", 5}});
  const std::pair<std::vector<mxArray>, std::string> cases[] = {
      {{b}, "at least two arguments are required."},
      {{b, A, five, five}, "maximum three arguments."},
      {{as_class("single", b), A, five}, "label vector and instance matrix must be double"},
      {{b, as_class("logical", A), five}, "label vector and instance matrix must be double"},
      {{b, A, scalar(1)}, "third argument must be of type struct."},
      {{b, zeros(4, 12), five}, "instance matrix must be sparse and real."},
      {{b, as_complex(A), five}, "instance matrix must be sparse and real."},
      {{as_sparse(b), A, five}, "label vector must be full and real."},
      {{as_complex(b), A, five}, "label vector must be full and real."},
      {{zeros(11, 1), A, five}, "label vector must have an entry for each column of the matrix."},
      {{b, with_first_value(INFINITY, A), five}, "instance matrix must not contain NaN or Inf."},
      {{with_first_value(NAN, b), A, five}, "label vector must not contain NaN or Inf."}};
  omp_set_num_threads(2);
  for (const auto& [inputs, line] : cases) expect_rejected(call(4, inputs), line);
  EXPECT_EQ(omp_get_max_threads(), 2);

  vector longer = b.values;
  // The thirteenth label has no column in the matrix, so its NaN is neither refused nor used.
  longer.push_back(NAN);
  EXPECT_EQ(train({}, matrix(1, 13, longer)).x, train({}).x);
}

TEST(Gateway, RejectsBadOptionsAndLeavesTheThreadCount) {
  const std::string number = " must be a real number, not empty, sparse or NaN.";
  const std::string range = " is outside the range of 32-bit integers.";
  const int limit = std::max(1024, omp_get_num_procs());
  const std::string threads = "option threads must be from 1 to " + std::to_string(limit) + ".";
  // Numbers are cut to integers before their range is checked: 0.9 threads becomes 0, which is
  // below 1. 0x1p31 is one more than the largest 32-bit integer.
  const std::tuple<std::string, mxArray, std::string> cases[] = {
      {"initTau", scalar(0.5), "initTau must be larger than tau."},
      {"initMu", scalar(0.001), "initMu must be larger than mu."},
      {"verbose", scalar(2), "verbose can take values 0 or 1."},
      {"verbose", scalar(-1), "verbose can take values 0 or 1."},
      {"mode", scalar(3), "mode can take values 0, 1 or 2."},
      {"mode", scalar(-1), "mode can take values 0, 1 or 2."},
      {"tol", zeros(0, 0), "option tol" + number},
      {"tau", as_complex(scalar(1)), "option tau" + number},
      {"mu", as_sparse(scalar(1)), "option mu" + number},
      {"reg", scalar(NAN), "option reg" + number},
      {"mode", as_class("char", scalar(1)), "option mode" + number},
      {"maxCitr", scalar(0x1p31), "option maxCitr" + range},
      {"maxNitr", scalar(-INFINITY), "option maxNitr" + range},
      {"threads", scalar(0.9), threads},
      {"threads", scalar(-1), threads},
      {"threads", scalar(limit + 1), threads}};
  omp_set_num_threads(2);
  for (const auto& [key, value, line] : cases) {
    // In the threads cases the record has that key twice, and the expected message requires the
    // first value, the bad one, to be read.
    expect_rejected(call(4, {b, A, record({{key, value}, {"threads", scalar(5)}})}), line);
  }
  EXPECT_EQ(omp_get_max_threads(), 2);
}

TEST(Gateway, ReportsTheFailureOfAnyAllocation) {
  const std::string line = "out of memory for an instance matrix of this size.";
  for (const double mode : {0, 1, 2}) {
    const std::vector inputs{b, A, options({{"mode", mode}, {"verbose", 0}, {"threads", 2}})};
    call(4, inputs);  // an OpenMP runtime may allocate as it starts
    // A complete run counts the allocations, and then the loop makes each of them fail in turn.
    // Every failure must end in the same message, however far the run had got.
    const std::size_t allocations = call(4, inputs).allocations;
    EXPECT_GT(allocations, 0u);
    for (std::size_t k = 0; k < allocations; ++k) expect_rejected(call(4, inputs, k), line);
  }
  mxArray tall = A;
  // At 8 bytes an entry, 2^62 rows need 2^65 bytes, which wraps to 0 in 64 bits. The call must
  // report this as lack of memory and not go on with a tiny array.
  tall.dimensions[0] = std::size_t{1} << 62;
  expect_rejected(call(4, {b, tall}), line);
}

}  // namespace
