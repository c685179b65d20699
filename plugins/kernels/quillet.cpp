// x = quillet(y, lambda): the nonincreasing fit of y - lambda, clipped at zero. See quillet.m.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "mex.h"
#include "plugins/common/mx_checks.hpp"

namespace {

// A run of entries that share one fitted value. Until pooling ends, x holds the block's sum at
// block_start and its value at block_end. Touching fresh memory costs as much as the arithmetic
// does, which is also why the indices are narrow: lengths are below 2^31.
struct block {
  std::uint32_t block_start;
  std::uint32_t block_end;
};

// Pools the adjacent violators of z = y - lambda and returns the end of the stack. Only blocks of
// two or more entries are on it: a single entry is its own sum and value.
block* pool_violators(const double* y, const double* lambda, double* x, std::size_t n,
                      block* const stack) {
  block* stack_end = stack;
  double top_value = NAN;  // pools with nothing
  for (std::uint32_t i = 0; i < n; ++i) {
    double block_value = y[i] - lambda[i];
    if (block_value >= top_value) {
      double block_sum = block_value;
      std::uint32_t start = i;
      do {
        --start;
        if (stack_end != stack && stack_end[-1].block_end == start) {
          start = (--stack_end)->block_start;
        }
        block_sum = x[start] + block_sum;
        block_value = block_sum / (i - start + 1);
      } while (start > 0 && block_value >= x[start - 1]);
      x[start] = block_sum;
      *stack_end++ = {start, i};
    }
    x[i] = top_value = block_value;
  }
  return stack_end;
}

// x = max(0, argmin ||x - (y - lambda)|| over nonincreasing x). A NaN is passed through.
// Returns 0, or -1 with x untouched when there is no memory for the stack.
int evaluateProx(const double* y, const double* lambda, double* x, std::size_t n) {
  const std::unique_ptr<block[]> stack(new (std::nothrow) block[n / 2]);
  if (!stack) return -1;

  for (const block b : std::span(stack.get(), pool_violators(y, lambda, x, n, stack.get()))) {
    // Most blocks have two or three entries, and these stores spare them a mispredicted loop.
    x[b.block_start] = x[b.block_start + 1] = x[b.block_end];
    for (std::size_t j = b.block_start + 2; j < b.block_end; ++j) x[j] = x[b.block_start];
  }
  for (std::size_t i = 0; i < n; ++i) x[i] = x[i] < 0 ? 0.0 : x[i];
  return 0;
}

bool is_real_column(const mxArray* array, std::size_t n) {
  return ravelin::is_real_full_double(array) && mxGetM(array) == n && mxGetN(array) == 1 &&
         mxGetNumberOfDimensions(array) == 2;
}

}  // namespace

void mexFunction(int n_outputs, mxArray* outputs[], int n_inputs, const mxArray* inputs[]) {
  if (n_inputs == 0) return;
  if (n_inputs != 2) mexErrMsgTxt("Two input arguments expected.");
  if (n_outputs > 2) mexErrMsgTxt("Too many output arguments.");

  const mxArray* y = inputs[0];
  const mxArray* lambda = inputs[1];
  // A length that does not survive the cut to 32 bits fails the test of the shape.
  const auto length = static_cast<int>(mxGetNumberOfElements(y));
  const auto n = static_cast<std::size_t>(length);
  if (!is_real_column(y, n)) {
    mexErrMsgTxt("First input argument should be a real n-by-1 vector of type double.\n");
  }
  if (!is_real_column(lambda, n)) {
    mexErrMsgTxt("Second input argument should be a real n-by-1 vector of type double.\n");
  }

  outputs[0] = mxCreateDoubleMatrix(length, 1, mxREAL);
  if (evaluateProx(mxGetPr(y), mxGetPr(lambda), mxGetPr(outputs[0]), n) != 0) {
    mexErrMsgTxt("Out of memory for the work array.");
  }
}
