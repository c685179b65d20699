// x = quillet(y, lambda): the nonincreasing fit of y - lambda, clipped at zero. See quillet.m.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "mex.h"
#include "plugins/common/mx_checks.hpp"

namespace {

// A run of two or more entries that share one fitted value.
struct pooled_block {
  double block_sum;
  std::size_t block_start;
  std::size_t block_end;
};

// Pools the adjacent violators of z = y - lambda and returns the number of blocks on `stack`.
//
// The value of every block is left in x at the block's last index. That is all there is to know
// of a block of one entry, so such a block takes no place on the stack, and input that is nearly
// in order touches little memory besides x.
std::size_t pool_violators(const double* y, const double* lambda, double* x, std::size_t n,
                           pooled_block* stack) {
  std::size_t n_blocks = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pooled_block top{y[i] - lambda[i], i, i};
    double block_value = top.block_sum;
    while (top.block_start > 0 && block_value >= x[top.block_start - 1]) {
      const std::size_t last = top.block_start - 1;
      const bool on_stack = n_blocks > 0 && stack[n_blocks - 1].block_end == last;
      const pooled_block below = on_stack ? stack[--n_blocks] : pooled_block{x[last], last, last};
      top = {below.block_sum + top.block_sum, below.block_start, i};
      block_value = top.block_sum / static_cast<double>(i - top.block_start + 1);
    }
    x[i] = block_value;
    if (top.block_start < i) stack[n_blocks++] = top;
  }
  return n_blocks;
}

// x = max(0, argmin ||x - (y - lambda)|| over nonincreasing x). A NaN is passed through.
// Returns 0, or -1 with x untouched when there is no memory for the stack.
int evaluateProx(const double* y, const double* lambda, double* x, std::size_t n) {
  const std::unique_ptr<pooled_block[]> stack(new (std::nothrow) pooled_block[n / 2]);
  if (!stack) return -1;

  const std::size_t n_blocks = pool_violators(y, lambda, x, n, stack.get());
  for (std::size_t b = 0; b < n_blocks; ++b) {
    std::fill(x + stack[b].block_start, x + stack[b].block_end, x[stack[b].block_end]);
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
