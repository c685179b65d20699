// Runs under the launcher, with the number of processes as its argument. Each runs every test.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <regex>

#include "solver_mpi/mpi_gen.hpp"
#include "solver_mpi/mpi_matvec.hpp"
#include "solver_mpi/mpi_square.hpp"
#include "tests/solver_mpi/plain_solver.hpp"

namespace {

using namespace ravelin;
using vector = std::vector<double>;

int rank = 0;
// Stays 1 when the program is started without an argument.
int launched = 1;
// MPI_Allreduce below appends to it, and `observe` clears it before a run.
std::vector<vector> reductions;  // what this process has sent

// Orthogonal, since 0.36 + 0.64 = 1. A is this block times the diagonal d, so the singular values
// of A are the entries of d.
constexpr block_matrix rotation{{{0.6, -0.8}, {0.8, 0.6}}};
constexpr solver_settings usual{100, 10000, 1e-4, 0.1, 0.001};

local_problem small_problem() {
  return Generator::strongly_convex(rank, {300, 601, 6}, {1000, 0.1, 100.0, rotation});
}

struct observed_run {
  vector x, y;
  std::vector<vector> sent;
  std::string text;  // without the times
};

observed_run observe(decltype(plain_ravelin)* solver, const local_problem& problem,
                     const solver_settings& settings) {
  // Both vectors start at zero, which the tests of the zero gradient and of NaN rely on.
  vector x(problem.x_star.size()), y(x.size());
  reductions.clear();
  testing::internal::CaptureStdout();
  solver(rank, problem, x, y, settings);
  const std::string text = testing::internal::GetCapturedStdout();
  // Times differ between runs and would spoil the comparison of texts.
  return {x, y, reductions, std::regex_replace(text, std::regex("time [-+.e0-9]+"), "time")};
}

TEST(Launcher, MakesOneJobOfAllTheProcesses) {
  int P = 0;
  MPI_Comm_size(MPI_COMM_WORLD, &P);
  EXPECT_EQ(P, launched) << "the launcher belongs to another MPI than the library";
}

TEST(Matvec, AgreesWithTheMatrixWrittenOut) {
  // A = [2 6 0 0; 6 12 0 0; 0 0 5 15; 0 0 14 28; 0 0 0 0]
  const block_operator A{{{{1, 2}, {3, 4}}}, {2, 3, 5, 7}};
  // NAN exposes an entry that is not written, such as the last one, whose row of A is zero. The
  // first is 2 * 1 + 6 * 10 = 62.
  vector out(5, NAN);
  Matvec::matvec_A_forward(A, vector{1, 10, 100, 1000}, out);
  EXPECT_EQ(out, (vector{62, 126, 15500, 29400, 0}));

  vector w{1, 10, 100, 1000, 99};
  // Input and output are the same vector, so both entries of a block must be read before either is
  // written. A has four columns, so the fifth entry keeps its 99.
  Matvec::matvec_A_transpose(A, w, w);
  EXPECT_EQ(w, (vector{62, 126, 14500, 29500, 99}));
}

TEST(Generator, PlantsAMinimiserUsingTheDrawsOfItsSeed) {
  // Process 2 starts at global index 8, so the bound of 10 cuts off its fourth entry.
  local_problem problem;
  std::time_t now;
  // The generator seeds itself from the clock. Repeating until the second is the same before and
  // after the call makes `now` the time it used.
  do {
    now = std::time(nullptr);
    problem = Generator::strongly_convex(2, {6, 13, 4}, {10, 0.1, 100.0, rotation});
  } while (now != std::time(nullptr));
  EXPECT_EQ(problem.x_star, (vector{-10000, 0.1, -10000, 0, 0, 0}));
  EXPECT_EQ(problem.A.d, (vector{0.1, 100, 0.1, 100, 0.1, 100}));

  vector e(13), s(6);
  Matvec::matvec_A_forward(problem.A, problem.x_star, e);
  // At a minimiser, A^T (b - A x) is a subgradient of the 1-norm: the sign of x where x is
  // nonzero, and a value in [-1, 1] where it is zero.
  for (std::size_t i = 0; i < 13; ++i) e[i] = problem.b[i] - e[i];
  Matvec::matvec_A_transpose(problem.A, e, s);

  srandom(static_cast<unsigned>(now + 2 * 59049));
  const auto draw = [] { return 2 * (std::rand() / 2147483647.0) - 1; };
  // A braced list is evaluated from left to right, so the draws keep their order: three for the
  // zero entries of x_star, then seven for the rows below.
  const vector subgradient{-1, 1, -1, draw(), draw(), draw()};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(s[i], subgradient[i], 1e-7);
  // These rows of A are zero, so b holds the draws themselves and they compare exactly. The
  // entries above went through rounding and need a tolerance.
  for (std::size_t i = 6; i < 13; ++i) EXPECT_EQ(e[i], draw());
}

TEST(SumOfSquares, HasTheBitsOfPowAtEveryScale) {
  // Two terms that count, in different runs, so that the last bit of either can show in the sum.
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> draw(-2, 2);
  vector v(66);
  for (int trial = 0; trial < 200000; ++trial) {
    // Runs from -545 to 515. Squares near 2^-1090 are below the smallest subnormal, 2^-1074, and
    // those near 2^1030 are above the largest double.
    const int scale = trial % 1061 - 545;  // from underflow to overflow
    v.front() = std::ldexp(draw(random), scale);
    v.back() = std::ldexp(draw(random), scale - trial % 8);
    ASSERT_EQ(sum_of_squares(v.size(), [&](std::size_t i) { return v[i]; }),
              std::pow(v.front(), 2.0) + std::pow(v.back(), 2.0))
        << "trial " << trial;
  }
}

TEST(Solver, HasTheBitsTheReductionsAndTheTextOfThePlainVersion) {
  // Generated once for both solvers, because the draws depend on the clock and a second call could
  // give another problem.
  const local_problem problem = small_problem();
  // The first number limits the outer iterations and the second the inner ones, so the third case
  // allows no inner step and the last no outer iteration.
  const solver_settings cases[] = {
      usual, {3, 2, 1e-4, 1e-9, 0.0}, {2, 0, 1e-4, 0.1, 0.0}, {0, 10, 1e-4, 0.1, 0.001}};
  for (const solver_settings& settings : cases) {
    const observed_run fused = observe(Ravelin::ravelin, problem, settings);
    const observed_run plain = observe(plain_ravelin, problem, settings);
    EXPECT_EQ(fused.x, plain.x);
    EXPECT_EQ(fused.y, plain.y);
    EXPECT_EQ(fused.sent, plain.sent);
    EXPECT_EQ(fused.text, plain.text);
    EXPECT_EQ(fused.text.empty(), rank != 0 || settings.outer_max == 0);
  }
}

TEST(Solver, AZeroGradientEndsTheInnerSolveWithoutAStep) {
  local_problem problem = small_problem();
  // With b and the starting x both zero the gradient is zero, so x stays there and its relative
  // error is exactly 1.
  std::ranges::fill(problem.b, 0.0);
  const observed_run run = observe(Ravelin::ravelin, problem, {1, 10000, 1e-4, 0.1, 0.001});
  EXPECT_EQ(run.x, vector(300));
  EXPECT_EQ(run.sent.size(), 3u);  // the set-up, pHp and the error
  EXPECT_EQ(run.text, rank == 0 ? "re = 1.000000e+00 at iteration 0 at time \n" : "");
}

TEST(Solver, NanRunsToTheLimitsAndLeavesTheDualAtZero) {
  local_problem problem = small_problem();
  // One process has the NaN, and the sums carry it to the others. Comparisons with NaN are false,
  // so no tolerance ends the run.
  if (rank == 0) problem.b[0] = NAN;
  const observed_run run = observe(Ravelin::ravelin, problem, {2, 3, 1e-4, 0.1, 0.001});
  // Each of the 2 outer iterations sends 1 reduction for the set-up, 2 for each of 3 inner steps
  // and 1 for the error, 16 in all.
  EXPECT_EQ(run.sent.size(), 2u * (1 + 2 * 3 + 1));
  EXPECT_EQ(run.y, vector(300));
}

}  // namespace

// MPI's profiling interface lets a program stand in for any call.
int MPI_Allreduce(const void* send, void* receive, int count, MPI_Datatype type, MPI_Op op,
                  MPI_Comm comm) {
  EXPECT_TRUE(type == MPI_DOUBLE && op == MPI_SUM && comm == MPI_COMM_WORLD);
  const auto* values = static_cast<const double*>(send);
  // Copies the values out before the call. `send` is read here, so it must be a real buffer and
  // not MPI_IN_PLACE.
  reductions.emplace_back(values, values + count);
  return PMPI_Allreduce(send, receive, count, type, op, comm);
}

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  // Removes the flags of GoogleTest from argv, so that argv[1] is the number of processes. The
  // reductions are collective, so all processes must run the same tests in the same order, or some
  // would wait for ever.
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) launched = std::atoi(argv[1]);
  const int status = RUN_ALL_TESTS();
  MPI_Finalize();
  return status;
}
