/*
 * Tests a plugin that writes the leading entries of y and s into one column of y_memory and of
 * s_memory, in the caller's own arrays. good_call() gives a valid argument list for the tests to
 * alter. Its histories are all zeros, so that a write shows.
 */
#include <gtest/gtest.h>

#include "host/host.hpp"

namespace {

using namespace host;
using vector = std::vector<double>;

// These index the argument list, so their order must match that of good_call().
enum position : std::size_t { y, s, y_memory, s_memory, ignored, lbfgs_end };

mxArray int32(double value) { return as_class("int32", scalar(value)); }

std::vector<mxArray> good_call() {
  return {column({1, 2}), column({3, 4}), zeros(2, 3), zeros(2, 3), record({}), int32(3)};
}

TEST(Store, WritesOneColumnOfEachMatrixAndAllocatesNothing) {
  std::vector<mxArray> inputs = good_call();
  const call_result result = call(0, inputs);
  EXPECT_FALSE(result.error || result.outputs[0]);
  EXPECT_EQ(result.allocations, 0u);

  // Only the entries count: longer vectors and another shape of s_memory are as good.
  inputs[y] = column({5, 6, 99});
  inputs[s] = matrix(1, 3, {7, 8, 99});
  inputs[s_memory].dimensions = {3, 2};
  inputs[lbfgs_end] = int32(1);
  EXPECT_FALSE(call(0, inputs).error);
  // Column 3 still holds what the first call wrote. The second wrote column 1 only, and the 99s
  // stayed out because y_memory has two rows.
  EXPECT_EQ(inputs[y_memory].values, (vector{5, 6, 0, 0, 1, 2}));
  EXPECT_EQ(inputs[s_memory].values, (vector{7, 8, 0, 0, 3, 4}));
}

TEST(Store, AHistoryWithoutRowsSucceedsEvenIfShared) {
  // Column 3 lies beyond a matrix without columns, yet the call succeeds, as there is nothing to
  // write.
  const mxArray empty = zeros(0, 0), column_number = int32(3);
  EXPECT_FALSE(call(0, {&empty, &empty, &empty, &empty, &empty, &column_number}).error);
}

TEST(Gateway, RejectsBadArgumentsAndWritesNothing) {
  const std::string outside = "lbfgs_end must be from 1 to the number of columns of y_memory";
  // The last case fails because column 3, at two rows a column, ends at entry 3 * 2 = 6 and
  // s_memory has five.
  const std::tuple<position, mxArray, std::string> cases[] = {
      {lbfgs_end, scalar(3), "lbfgs_end must be int32"},
      {lbfgs_end, as_class("int32", zeros(0, 0)), "lbfgs_end must not be empty"},
      {lbfgs_end, int32(0), outside},
      {lbfgs_end, int32(4), outside},
      {lbfgs_end, int32(INT32_MIN), outside},
      {y, as_class("single", zeros(2, 1)), "y must be real, full and double"},
      {s, as_sparse(zeros(2, 1)), "s must be real, full and double"},
      {y_memory, as_complex(zeros(2, 3)), "y_memory must be real, full and double"},
      {s_memory, as_sparse(zeros(2, 3)), "s_memory must be real, full and double"},
      {y, scalar(1), "y must have an entry for each row of y_memory"},
      {s, scalar(1), "s must have an entry for each row of y_memory"},
      {s_memory, zeros(5, 1), "s_memory is too small for column lbfgs_end"},
  };
  for (const auto& [where, argument, message] : cases) {
    std::vector<mxArray> inputs = good_call();
    inputs[where] = argument;
    EXPECT_EQ(call(0, inputs).error, message);
    for (const position history : {y_memory, s_memory}) {
      EXPECT_EQ(inputs[history].values, vector(inputs[history].values.size())) << message;
    }
  }
}

TEST(Gateway, ChecksTheCountAndThenTheClassOfTheColumnNumber) {
  // None of the five is int32 either, so this message shows that the count is checked first.
  EXPECT_EQ(call(0, std::vector(5, record({}))).error, "six input arguments are required");
  EXPECT_EQ(call(0, std::vector(6, record({}))).error, "lbfgs_end must be int32");
}

}  // namespace
