/*
 * The tests call the plug-in through the host's call function, as a host program would, and
 * compare its outputs, console text and files with recorded values. Most start from inputs_with,
 * which changes single entries of a valid argument list; Experiment::run then stores the result
 * and the captured output for the checks. The plug-in works in the current folder and touches
 * process-wide state such as the thread count, stream precision and GSL settings, so the fixture
 * gives each test its own folder and clears the generator variable. A substitute clock makes the
 * timings exact.
 */
#include <gsl/gsl_errno.h>
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>
#include <omp.h>
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/plugins/sample_problem.hpp"

namespace {

using namespace host;
using vector = std::vector<double>;
namespace fs = std::filesystem;

// clang-format off
enum input : std::size_t { n_cols, n_rows, ignored, f_opt, f_target, thread_count, omega,
                           // The enumerators serve as indices into the argument list, so their
                           // order has to match both the plug-in's signature and the list in
                           // inputs_with.
                           sparse_matrix, observations, max_rounds, l1_weight };
// clang-format on
enum output : std::size_t { f_last, run_time, elapsed, history_f, history_t, x };
using changes = std::vector<std::pair<input, mxArray>>;

// The matrix is stored transposed here, 12 rows by 4 columns, so that a column holds one
// coordinate and a row one observation.
const mxArray A = sample::matrix(4, 12, true), b = sample::labels();

// The first entry is the objective at x = 0: half the sum of twelve squared labels, 12 / 2 = 6.
// The other five follow the five default rounds.
const vector recorded_f{6,
                        4.6677143477719465,
                        4.635122971999607,
                        4.6223159161172198,
                        4.6201072670057979,
                        4.6200819651468477};
const vector recorded_x{-0.037328490004637768, -0.042665469718432159, 0.056222874818405759,
                        -0.15185255008761658};

std::vector<mxArray> inputs_with(const changes& changed = {}) {
  std::vector inputs{scalar(4), scalar(12), record({}), scalar(0), scalar(0), scalar(1),
                     scalar(4), A,          b,          scalar(5), scalar(1)};
  // Changes are applied in order, so a later one for the same input wins.
  for (const auto& [where, value] : changed) inputs[where] = value;
  return inputs;
}

std::string contents(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file.is_open()) << path;
  return {std::istreambuf_iterator<char>(file), {}};
}

// Each test runs in an empty folder of its own.
class Experiment : public testing::Test {
 protected:
  // mkdtemp replaces the X's of folder_ in place, so the name is valid only after this call.
  // GSL_RNG_TYPE would select another generator and with it other draws, which would break the
  // recorded values.
  void SetUp() override {
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    fs::current_path(folder_);
    unsetenv("GSL_RNG_TYPE");
  }
  void TearDown() override {
    // The process has to leave the folder before it is removed, and later tests need a current
    // folder that exists. home_ is read when the fixture is constructed, before SetUp moves away.
    fs::current_path(home_);
    fs::remove_all(folder_);
  }

  // failing is the index, from 0, of the allocation that should fail; the default of SIZE_MAX is
  // out of reach, so nothing fails.
  void run(const std::vector<mxArray>& inputs, int n_outputs = 6, std::size_t failing = SIZE_MAX) {
    testing::internal::CaptureStdout();
    result = call(n_outputs, inputs, failing);
    console = testing::internal::GetCapturedStdout();
  }
  const vector& out(output which) const { return result.outputs[which].value().values; }

  void expect_rejected(const std::vector<mxArray>& inputs, const std::string& message,
                       int n_outputs = 6) {
    // The results folder has to exist, or a log written too early would go unnoticed. The unusual
    // 7 threads and precision of 5 are marks that a rejected call must leave in place. Repeated
    // calls within a test are fine, since creating an existing folder is no error.
    fs::create_directory("results");
    omp_set_num_threads(7);
    std::cout.precision(5);
    run(inputs, n_outputs);
    EXPECT_EQ(result.error, message);
    EXPECT_EQ(console, "");
    EXPECT_EQ(omp_get_max_threads(), 7);
    EXPECT_EQ(std::cout.precision(), 5);
    EXPECT_TRUE(fs::is_empty("results") && !fs::exists("zelk4.txt")) << message;
  }

  call_result result;
  std::string console;

 private:
  fs::path home_ = fs::current_path();
  std::string folder_ = fs::temp_directory_path() / "vastrun-XXXXXX";
};

TEST_F(Experiment, ReproducesTheRecordedRunWithoutAResultsFolder) {
  // Counts are truncated, scalars are taken by value, and surplus columns and entries are unused.
  mxArray wider = A, longer = b;
  wider.dimensions[1] = 5;
  // The extra column is empty: it starts and ends at the end of the values. The extra observation
  // is NaN, so that any use of it would spoil the results.
  wider.col_start.push_back(A.values.size());
  longer.dimensions[0] = 13;
  longer.values.push_back(NAN);
  // The target's first element is 0, as in the default inputs. Reading 9 instead would end the run
  // early, because the objective starts at 6.
  const changes lenient{{n_cols, scalar(4.9)},
                        {thread_count, as_class("logical", scalar(1))},
                        {f_target, as_sparse(column({0, 9}))},
                        {l1_weight, as_sparse(scalar(1))},
                        {sparse_matrix, wider},
                        {observations, longer}};
  for (const changes& changed : {changes{}, lenient}) {
    run(inputs_with(changed));
    EXPECT_EQ(out(history_f), recorded_f);
    EXPECT_EQ(out(x), recorded_x);
    EXPECT_EQ(out(f_last), vector{recorded_f.back()});
    // On the clock below, the set-up and each update phase take a second. run_time leaves out the
    // set-up, but has the six gaps around the five phases too.
    EXPECT_EQ(out(history_t), (vector{1e-5, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out(elapsed), vector{6});
    EXPECT_EQ(out(run_time), vector{11});
  }
  // A missing folder is tolerated and not created.
  EXPECT_FALSE(fs::exists("results"));
}

TEST_F(Experiment, WritesItsLinesAndReplacesItsFiles) {
  fs::create_directory("results");
  // The old content shows that the files are overwritten: an append would leave this line at the
  // top.
  for (const char* path : {"results/vastrn.log", "results/vastrn_histogram.log", "zelk4.txt"}) {
    std::ofstream(path) << "from an earlier run\n";
  }
  run(inputs_with({{max_rounds, scalar(2)}, {f_opt, scalar(4.5)}}));

  const std::string rounds =
      "1,4,12,1,2,1,4.667714347771946,4.5,3\n"
      "1,4,12,1,3,2,4.635122971999607,4.5,4\n";
  // The precision solved is the last objective minus f_opt, 4.635122971999607 - 4.5. The console
  // shows 16 significant digits while zelk4.txt keeps the stream default of six, hence 4.66771
  // there.
  EXPECT_EQ(console, "Running experiment with 1 threads\nbeta = 1\n" + rounds +
                         "\nPrecision solved: 0.135122971999607, Iterations: 2\nCPU time: 3\n");
  EXPECT_EQ(contents("results/vastrn.log"), "1,4,12,1,1,0,6\n" + rounds);
  EXPECT_EQ(contents("results/vastrn_histogram.log"), "");
  EXPECT_EQ(contents("zelk4.txt"),
            "4.66771\n4.5\nCheck termination\n4.63512\n4.5\nCheck termination\n"
            "Precision solved: 0.135123, Iterations: 2\nCPU time: 3\n");
}

TEST_F(Experiment, StopsAtTheTargetHoweverManyRoundsAreAllowed) {
  // The target equals the fourth recorded value, so equality has to stop the run after three
  // rounds. With the second limit, a history reserved for every allowed round would take about
  // 2^31 doubles, or 16 GiB.
  for (const auto& [reference, limit] : {std::pair{4.5, 5}, {0.0, INT32_MAX}}) {
    run(inputs_with({{f_opt, scalar(reference)},
                     {f_target, scalar(recorded_f[3])},
                     {max_rounds, scalar(limit)}}));
    ASSERT_EQ(out(history_f), vector(recorded_f.begin(), recorded_f.begin() + 4));
  }
}

TEST_F(Experiment, NanInTheDataShowsAndNeverMeetsTheTarget) {
  // Any finite objective here would meet a target of 1e9 in the first round. A comparison with NaN
  // is false, so all five rounds run and the history has 6 entries.
  run(inputs_with({{sparse_matrix, sample::with_first_value(NAN, A)}, {f_target, scalar(1e9)}}));
  EXPECT_TRUE(std::isnan(out(f_last).at(0)));
  EXPECT_EQ(out(history_f).size(), 6u);
}

TEST_F(Experiment, PrintsBetaAndLeavesTheProcessStateOfItsTeam) {
  // The expected beta fits 1 + (omega - 1) * (threads - 1) / (n_cols - 1) = 1 + 2 * 2 / 3. The log
  // line shows it cut to the integer 2.
  run(inputs_with({{thread_count, scalar(3)}, {omega, scalar(3)}}));
  EXPECT_TRUE(
      console.starts_with("Running experiment with 3 threads\nbeta = 2.333333333333333\n3,4,12,2,"))
      << console;
  EXPECT_EQ(omp_get_max_threads(), 3);
  EXPECT_EQ(std::cout.precision(), 16);
  // The next value has to be read before srand resets the sequence. It must equal the fourth value
  // after a seed of 1, so the run leaves the C generator three draws in.
  const int next = std::rand();
  std::srand(1);
  for (int draw = 0; draw < 3; ++draw) std::rand();
  EXPECT_EQ(next, std::rand());

  run(inputs_with({{thread_count, scalar(9)}, {omega, scalar(1e300)}}));  // more threads than work
  // This beta is far beyond 64 bits, and its integer field must saturate at 2^64 - 1 because
  // converting such a double directly is undefined.
  EXPECT_NE(console.find("\n9,4,12,18446744073709551615,"), std::string::npos) << console;
}

TEST_F(Experiment, EachThreadDrawsItsShareFromItsOwnGeneratorAndScalesItsSteps) {
  // With A = I and b = 2, a coordinate is nonzero exactly when it has been drawn. One drawn just
  // once is in no race, and is (2 - l1_weight) / beta. The zero column has no step length and never
  // moves.
  constexpr std::size_t n = 601;
  mxArray identity = zeros(n, n);
  for (std::size_t i = 1; i < n; ++i) identity.values[i * n + i] = 1;
  std::vector<int> draws(n);
  // A round makes 601 draws, an odd number, so the first thread gets 301 and the second 300. The
  // generators continue across rounds, hence 2 * share draws from one seeding.
  for (const auto& [seed, share] : {std::pair{0ul, 301}, {1ul, 300}}) {
    gsl_rng* generator = gsl_rng_alloc(gsl_rng_mt19937);
    gsl_rng_set(generator, seed);
    for (int k = 0; k < 2 * share; ++k) ++draws[gsl_rng_uniform_int(generator, n)];
    gsl_rng_free(generator);
  }
  // Without a draw of the zero column, or without coordinates drawn exactly once, the checks below
  // would pass without testing anything.
  ASSERT_GT(draws[0], 0);
  ASSERT_GT(std::ranges::count(draws, 1), 1);

  run(inputs_with({{n_cols, scalar(n)},
                   {n_rows, scalar(n)},
                   {thread_count, scalar(2)},
                   {omega, scalar(4 * (n - 1) + 1)},  // beta = 5: no race brings x_i back to 0
                   {sparse_matrix, as_sparse(identity)},
                   {observations, column(vector(n, 2))},
                   {max_rounds, scalar(2)}}));
  EXPECT_EQ(out(x)[0], 0);
  for (std::size_t i = 1; i < n; ++i) {
    EXPECT_EQ(out(x)[i] != 0, draws[i] != 0) << i;
    // Coordinates drawn more often are checked only for being nonzero, since their values can
    // depend on how the two threads interleave.
    if (draws[i] == 1) {
      EXPECT_EQ(out(x)[i], 1.0 / 5) << i;
    }
  }
}

TEST_F(Experiment, ATeamThatTheRuntimeCutsDownMakesAllTheUpdates) {
  const int levels = omp_get_max_active_levels();
  omp_set_max_active_levels(0);  // every team has one thread
  // An omega of 1 makes beta 1 for any thread count, so four requested threads reduced to one must
  // repeat the recorded single-thread run. Dividing the work by the requested count would lose
  // three quarters of the updates.
  run(inputs_with({{thread_count, scalar(4)}, {omega, scalar(1)}}));
  omp_set_max_active_levels(levels);
  EXPECT_EQ(out(history_f), recorded_f);
}

TEST_F(Experiment, FillsOnlyTheOutputsAskedFor) {
  for (int count = 0; count <= 6; ++count) {
    run(inputs_with(), count);
    // The first output is filled even when none is asked for.
    EXPECT_EQ(out(f_last), vector{recorded_f.back()});
    for (const auto& slot : result.outputs) EXPECT_TRUE(slot);
  }
}

TEST_F(Experiment, RejectsABadCallBeforeItChangesAnything) {
  // The limit follows the machine, so the expected message has to be built at run time.
  const int limit = std::max(1024, omp_get_num_procs());
  const std::string threads = "thread_count must be from 1 to " + std::to_string(limit) + ".";
  // Counts are truncated before the range check, so 1.9 becomes 1 and is too small. The upper
  // bound is 2^53, up to which a double holds every integer. With one thread an infinite omega
  // gives infinity times 0, a NaN beta.
  const std::tuple<input, mxArray, std::string> cases[] = {
      {n_cols, scalar(1.9), "n_cols must be from 2 to 9007199254740992."},
      {n_cols, scalar(NAN), "n_cols must be from 2 to 9007199254740992."},
      {n_cols, scalar(5), "sparse_matrix must have at least n_cols columns."},
      {n_rows, scalar(-1), "n_rows must be from 0 to 9007199254740992."},
      {n_rows, scalar(11), "sparse_matrix must have n_rows rows."},
      {f_opt, zeros(0, 0), "f_opt must be a real number."},
      {f_target, as_complex(scalar(1)), "f_target must be a real number."},
      {l1_weight, as_class("char", scalar(1)), "l1_weight must be a real number."},
      {thread_count, scalar(0), threads},
      {thread_count, scalar(limit + 1), threads},
      {omega, scalar(INFINITY), "omega must leave beta finite and positive."},
      {sparse_matrix, zeros(12, 4), "sparse_matrix must be sparse, real and double."},
      {sparse_matrix, as_class("logical", A), "sparse_matrix must be sparse, real and double."},
      {observations, as_sparse(b), "observations must be real, full and double."},
      {observations, zeros(11, 1), "observations must have at least n_rows entries."},
      {max_rounds, scalar(0), "max_rounds must be from 1 to 2147483647."},
      {max_rounds, scalar(0x1p31), "max_rounds must be from 1 to 2147483647."}};
  for (const auto& [where, value, message] : cases) {
    expect_rejected(inputs_with({{where, value}}), message);
  }
  // Here beta is 1 + (0 - 1) * 3 / 3 = 0, finite but not positive.
  expect_rejected(inputs_with({{thread_count, scalar(4)}, {omega, scalar(0)}}),
                  "omega must leave beta finite and positive.");
  expect_rejected(std::vector(10, scalar(1)), "Eleven input arguments are required.");
  expect_rejected(inputs_with(), "At most six output arguments are returned.", 7);
}

TEST_F(Experiment, AnUnusableGeneratorIsAnErrorThatLeavesGslAsItWas) {
  // GSL reports an unknown generator name through the current handler, so leaving this one active
  // during the lookup would abort the test program.
  gsl_error_handler_t* const handler = [](const char*, const char*, int, int) { std::abort(); };
  gsl_set_error_handler(handler);
  setenv("GSL_RNG_TYPE", "no-such-type", 1);
  expect_rejected(inputs_with(), "GSL_RNG_TYPE names no generator that GSL knows.");
  EXPECT_NE(gsl_rng_default, nullptr);

  setenv("GSL_RNG_TYPE", "uni", 1);  // draws from 0 to 32766
  const mxArray wide = as_sparse(zeros(12, 32767));
  // The generator has 32767 distinct values, but GSL accepts a count only up to the largest minus
  // the smallest value, 32766. The next run uses exactly that count.
  expect_rejected(inputs_with({{n_cols, scalar(32767)}, {sparse_matrix, wide}}),
                  "n_cols exceeds the range of the generator that GSL_RNG_TYPE selects.");
  run(inputs_with({{n_cols, scalar(32766)}, {sparse_matrix, wide}}));
  EXPECT_FALSE(result.error);

  unsetenv("GSL_RNG_TYPE");
  run(inputs_with());
  EXPECT_EQ(out(x), recorded_x);
  // Setting a handler returns the previous one, which proves that the test's own was put back and
  // restores GSL's default for later tests.
  EXPECT_EQ(gsl_set_error_handler(nullptr), handler);
}

TEST_F(Experiment, TheFailureOfAnyAllocationIsAnErrorThatLeaksNothing) {
  fs::create_directory("results");
  run(inputs_with());  // an OpenMP runtime may allocate as it starts
  // The second run provides the count, as its allocations no longer include those of a starting
  // runtime. The loop then fails each one in turn, which relies on the count staying the same
  // between runs.
  run(inputs_with());
  const std::size_t allocations = result.allocations;
  EXPECT_GT(allocations, 0u);
  for (std::size_t k = 0; k < allocations; ++k) {
    run(inputs_with(), 6, k);
    EXPECT_EQ(result.error, "Out of memory.") << k;
  }
}

}  // namespace

// The linker sends the plug-in's calls of gettimeofday here. Each reading is a second after the
// last, so that all timings are exact on any machine.
extern "C" int __wrap_gettimeofday(timeval* now, void*) {
  // The count goes on across runs and tests, so only differences between readings have a meaning.
  // The increment is not synchronized and expects one caller at a time.
  static time_t seconds = 0;
  *now = {.tv_sec = ++seconds, .tv_usec = 0};
  return 0;
}
