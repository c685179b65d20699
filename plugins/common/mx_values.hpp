// Between the host's arrays and plain values, in the interface with 64-bit indices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>

#include "mex.h"
#include "plugins/common/csc_matrix.hpp"

namespace ravelin {

inline bool is_real_sparse_double(const mxArray* array) {
  return mxIsDouble(array) && !mxIsComplex(array) && mxIsSparse(array);
}

inline csc_matrix borrow_sparse(const mxArray* array) {
  // Octave's indices are signed. None is negative, and a type may be read as its unsigned twin.
  static_assert(std::is_same_v<std::make_unsigned_t<mwIndex>, std::size_t>);
  return {reinterpret_cast<const std::size_t*>(mxGetIr(array)),
          reinterpret_cast<const std::size_t*>(mxGetJc(array)), mxGetPr(array)};
}

// The first element of a real numeric or logical array, by value, if it is one and is not empty.
inline std::optional<double> first_element(const mxArray* array) {
  if (!(mxIsNumeric(array) || mxIsLogical(array)) || mxIsComplex(array)) return std::nullopt;
  if (mxGetM(array) == 0 || mxGetN(array) == 0) return std::nullopt;
  // Of a sparse array mxGetScalar gives the first stored value, wherever and whether it is stored.
  if (mxIsSparse(array) && (mxGetJc(array)[1] == 0 || mxGetIr(array)[0] != 0)) return 0.0;
  return mxGetScalar(array);
}

// Whether `value`, truncated toward zero, is from `least` to `most`. NaN is not.
inline bool truncates_into(double value, double least, double most) {
  return std::trunc(value) >= least && std::trunc(value) <= most;
}

inline mxArray* create_column(std::span<const double> values) {
  mxArray* array = mxCreateDoubleMatrix(static_cast<mwSize>(values.size()), 1, mxREAL);
  std::ranges::copy(values, mxGetPr(array));
  return array;
}

// Makes a column of each of the first `count` results.
inline void create_outputs(int count, mxArray* outputs[],
                           std::span<const std::span<const double>> results) {
  for (const std::span<const double> values : results.first(static_cast<std::size_t>(count))) {
    *outputs++ = create_column(values);
  }
}

}  // namespace ravelin
