// A small problem for which the exact results of both solvers are on record.
#pragma once

#include "host/host.hpp"

namespace sample {

// Entry (i, j), counted from 1, is mod(i j^2 + i^2 + j, 7) - 3.
inline mxArray matrix(std::size_t rows, std::size_t columns, bool transposed = false) {
  mxArray full = transposed ? host::zeros(columns, rows) : host::zeros(rows, columns);
  for (std::size_t i = 1; i <= rows; ++i) {
    for (std::size_t j = 1; j <= columns; ++j) {
      const std::size_t at = transposed ? (i - 1) * columns + j - 1 : (j - 1) * rows + i - 1;
      full.values[at] = static_cast<double>((i * j * j + i * i + j) % 7) - 3;
    }
  }
  return host::as_sparse(full);
}

inline mxArray labels() { return host::column({1, 1, -1, 1, 1, -1, 1, 1, -1, 1, 1, -1}); }

inline mxArray with_first_value(double value, mxArray array) {
  array.values[0] = value;
  return array;
}

}  // namespace sample
