/*
 * Tests a plugin that fits a nonincreasing, nonnegative vector to y - lambda in least squares. The
 * two fit() helpers call it with good input, and brute_force() works out the same fit from a
 * min-max formula, for comparison on random data. Further tests pin the order of the sums, the
 * treatment of NaN, the refusal of bad calls and a failed allocation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "host/host.hpp"

namespace {

using namespace host;
using vector = std::vector<double>;

vector fit(const vector& y, const vector& lambda) {
  const mxArray x = call(1, {column(y), column(lambda)}).outputs[0].value();
  EXPECT_EQ(x.dimensions, (std::vector<std::size_t>{y.size(), 1}));
  return x.values;
}

vector fit(const vector& z) { return fit(z, vector(z.size())); }

// The nonincreasing fit at i is the minimum over a <= i of the maximum over b >= i of the mean of
// z[a..b].
double brute_force(const vector& z, std::size_t i) {
  double least = INFINITY;
  for (std::size_t a = 0; a <= i; ++a) {
    double sum = 0, greatest = -INFINITY;
    for (std::size_t b = a; b < z.size(); ++b) {
      sum += z[b];
      // Only a block that reaches i counts, but the sum must gather the entries before i as well.
      if (b >= i) greatest = std::max(greatest, sum / static_cast<double>(b - a + 1));
    }
    least = std::min(least, greatest);
  }
  // Clipping the nonincreasing fit at zero gives the best fit that is also nonnegative.
  return std::max(least, 0.0);
}

TEST(Fit, AgreesWithBruteForce) {
  // Small whole numbers give many ties, and exact sums.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> draw(0, 9);
  for (std::size_t trial = 0; trial < 600; ++trial) {
    const std::size_t n = trial % 30;
    vector y(n), lambda(n), z(n);
    for (std::size_t i = 0; i < n; ++i) {
      // The added slope of 0 to 3 per entry falls with i, so the trials range from much pooling to
      // little.
      y[i] = draw(random) + static_cast<double>((trial / 30 % 4) * (n - i));
      lambda[i] = draw(random);
      z[i] = y[i] - lambda[i];
    }
    const vector x = fit(y, lambda);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(x[i], brute_force(z, i)) << "trial " << trial;
  }
}

TEST(Fit, PoolsTiesAndSumsEachBlockOntoTheOneBelow) {
  // In doubles (0.1 + 0.1 + 0.1) / 3 is not 0.1, so the result tells a pooled tie from entries
  // left alone.
  EXPECT_EQ(fit({0.1, 0.1, 0.1}), vector(3, (0.1 + 0.1 + 0.1) / 3));
  // 0.7 joins 0.1 first. Their mean of 0.4 exceeds 0.3, so that block pools in turn.
  EXPECT_EQ(fit({0.3, 0.1, 0.7}), vector(3, (0.3 + (0.1 + 0.7)) / 3));
}

TEST(Fit, FillsTheStackWhenEveryPairPools) {
  EXPECT_EQ(fit({5, 6, 3, 4, 1, 2, -1}), (vector{5.5, 5.5, 3.5, 3.5, 1.5, 1.5, 0}));
}

TEST(Fit, NanPassesThroughAndSeparatesItsNeighbours) {
  vector x = fit({1, 2, NAN, 3, 5});
  EXPECT_TRUE(std::isnan(x[2]));
  // NaN does not equal itself, so it must go before the vectors are compared.
  x.erase(x.begin() + 2);
  EXPECT_EQ(x, (vector{1.5, 1.5, 4, 4}));
}

TEST(Gateway, RejectsBadCalls) {
  const mxArray good = column({1, 0, 3});
  EXPECT_EQ(call(1, {good}).error, "Two input arguments expected.");
  EXPECT_EQ(call(3, {good, good, good}).error, "Two input arguments expected.");
  EXPECT_EQ(call(3, {good, good}).error, "Too many output arguments.");

  const std::string rule = " input argument should be a real n-by-1 vector of type double.\n";
  const mxArray three_dimensions{.dimensions = {3, 1, 1}, .values = good.values};
  for (const mxArray& bad : {as_class("single", good), as_complex(good), as_sparse(good),
                             zeros(1, 3), zeros(3, 2), zeros(0, 0), three_dimensions}) {
    EXPECT_EQ(call(1, {bad, bad}).error, "First" + rule);
    EXPECT_EQ(call(1, {good, bad}).error, "Second" + rule);
  }
  EXPECT_EQ(call(1, {good, zeros(2, 1)}).error, "Second" + rule);
  // Cut to 32 bits, this length would be 3 and match the other argument.
  const mxArray beyond_32_bits{.dimensions = {(1ul << 32) + 3, 1}};
  EXPECT_EQ(call(1, {beyond_32_bits, good}).error, "First" + rule);
}

TEST(Gateway, ToleratesNoInputsAndASecondOutput) {
  const call_result nothing = call(1, std::vector<mxArray>{});
  EXPECT_FALSE(nothing.error || nothing.outputs[0]);
  const call_result two = call(2, {scalar(3), scalar(1)});
  EXPECT_EQ(two.outputs[0].value().values, vector{2});
  EXPECT_FALSE(two.outputs[1]);
}

TEST(Gateway, ReportsRunningOutOfMemory) {
  EXPECT_EQ(call(1, {zeros(4, 1), zeros(4, 1)}, 0).error, "Out of memory for the work array.");
}

}  // namespace
