// memstow(y, s, y_memory, s_memory, ignored, lbfgs_end): stores a pair of vectors, in place, into
// one column of two history matrices. See memstow.m.
//
// Only freestanding headers may be used here: the macOS bundle is built without an SDK.
#include <stddef.h>
#include <stdint.h>

#include "mex.h"
#include "plugins/common/mx_checks.hpp"

namespace {

struct double_array {
  double* data;
  size_t size;
};

double_array require_doubles(const mxArray* array, const char* message) {
  if (!ravelin::is_real_full_double(array)) mexErrMsgTxt(message);
  return {mxGetPr(array), mxGetNumberOfElements(array)};
}

// Equal addresses are not the only case: in Octave a range of columns is a view into its parent.
bool overlap(double_array a, double_array b) {
  const auto address = [](const double* entry) { return reinterpret_cast<uintptr_t>(entry); };
  return address(a.data) < address(b.data + b.size) && address(b.data) < address(a.data + a.size);
}

}  // namespace

void mexFunction(int /*n_outputs*/, mxArray* /*outputs*/[], int n_inputs, const mxArray* inputs[]) {
  if (n_inputs < 6) mexErrMsgTxt("six input arguments are required");
  if (!mxIsClass(inputs[5], "int32")) mexErrMsgTxt("lbfgs_end must be int32");
  const auto y = require_doubles(inputs[0], "y must be real, full and double");
  const auto s = require_doubles(inputs[1], "s must be real, full and double");
  const auto y_memory = require_doubles(inputs[2], "y_memory must be real, full and double");
  const auto s_memory = require_doubles(inputs[3], "s_memory must be real, full and double");
  if (mxGetNumberOfElements(inputs[5]) == 0) mexErrMsgTxt("lbfgs_end must not be empty");

  const auto lbfgs_end = static_cast<int32_t>(mxGetScalar(inputs[5]));
  const auto rows = static_cast<size_t>(mxGetDimensions(inputs[2])[0]);
  if (rows == 0) return;

  if (lbfgs_end < 1 || static_cast<size_t>(lbfgs_end) > mxGetN(inputs[2])) {
    mexErrMsgTxt("lbfgs_end must be from 1 to the number of columns of y_memory");
  }
  const size_t offset = static_cast<size_t>(lbfgs_end - 1) * rows;
  if (y.size < rows) mexErrMsgTxt("y must have an entry for each row of y_memory");
  if (s.size < rows) mexErrMsgTxt("s must have an entry for each row of y_memory");
  if (s_memory.size < offset + rows) mexErrMsgTxt("s_memory is too small for column lbfgs_end");
  if (overlap(y_memory, s_memory)) {
    mexErrMsgTxt("y_memory and s_memory share their data: make each by its own call of zeros");
  }

  for (size_t j = 0; j < rows; ++j) {
    s_memory.data[offset + j] = s.data[j];
    y_memory.data[offset + j] = y.data[j];
  }
}
