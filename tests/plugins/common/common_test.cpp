/*
 * Tests the clock and the OpenMP helpers. The clock reads a fixed time from the wrapped
 * gettimeofday below, and clock_fails turns that call into a failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plugins/common/gettime.hpp"
#include "plugins/common/parallel.hpp"

namespace {

using namespace ravelin;

bool clock_fails = false;

TEST(Clock, GivesSecondsOrMinusOne) {
  clock_fails = false;
  EXPECT_EQ(gettime_(), 12.25);
  clock_fails = true;
  EXPECT_EQ(gettime_(), -1.0);
}

TEST(Parallel, SplitsIntoBlocksOfTheCeiling) {
  omp_set_num_threads(4);
  // Ten items over four threads make blocks of ceil(10 / 4) = 3. Nine do too, which leaves the
  // last thread idle.
  const std::vector<int> cases[] = {
      {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 1}, {}};
  for (const std::vector<int>& expected : cases) {
    std::vector<int> owner(expected.size(), -1);
    parallel_for(owner.size(), [&](std::size_t i) { owner[i] = omp_get_thread_num(); });
    EXPECT_EQ(owner, expected);
  }
}

TEST(Parallel, SumsEachShareOnItsOwn) {
  const double terms[] = {1, 0x1p53, 1, 1};  // a 1 is lost on 2^53, but 1 + 1 is not
  const auto term = [&](std::size_t i) { return terms[i]; };
  omp_set_num_threads(1);
  EXPECT_EQ(parallel_sum(4, term), 0x1p53);
  // The shares are 1 + 2^53 = 2^53 and 1 + 1 = 2, so the total keeps the 2 that a single thread
  // loses.
  omp_set_num_threads(2);
  EXPECT_EQ(parallel_sum(4, term), 0x1p53 + 2);
}

TEST(Parallel, ASharedVectorLosesNoAddition) {
  omp_set_num_threads(4);
  double total = 0;
  parallel_for(1000000, [&](std::size_t) { shared_vector{{&total, 1}}.add(0, 1.0); });
  EXPECT_EQ(total, 1000000);
}

}  // namespace

// The linker sends this program's calls of gettimeofday here.
extern "C" int __wrap_gettimeofday(timeval* now, void*) {
  *now = {.tv_sec = 12, .tv_usec = 250000};
  return clock_fails ? -1 : 0;
}
