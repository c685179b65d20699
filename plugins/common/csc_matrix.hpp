// A sparse matrix in compressed columns, borrowed from the host, and the kernels on one column.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace ravelin {

struct sparse_column {
  const std::size_t* rows;
  std::span<const double> values;
};

struct csc_matrix {
  const std::size_t* csc_row_index;
  const std::size_t* csc_col_start;  // one entry more than there are columns
  const double* csc_values;

  sparse_column column(std::size_t j) const {
    const std::size_t start = csc_col_start[j];
    return {csc_row_index + start, {csc_values + start, csc_col_start[j + 1] - start}};
  }

  // The stored values of columns 0 to n_columns - 1.
  std::span<const double> values(std::size_t n_columns) const {
    return {csc_values, csc_col_start[n_columns]};
  }
};

// How many columns ahead of its work a loop asks for them.
constexpr std::size_t prefetch_distance = 6;

// Starts to fetch a column that is about to be used, or the start of a long one.
inline void prefetch(sparse_column a) {
  constexpr std::size_t per_cache_line = 8, most = 128;
  for (std::size_t p = 0; p < std::min(a.values.size(), most); p += per_cache_line) {
    __builtin_prefetch(&a.rows[p]);
    __builtin_prefetch(&a.values[p]);
  }
}

// a . v, summed in storage order
template <class Vector>
double column_dot(sparse_column a, const Vector& v) {
  double sum = 0.0;
  for (std::size_t p = 0; p < a.values.size(); ++p) sum += a.values[p] * v[a.rows[p]];
  return sum;
}

// out += scale * a, where `out` is an exclusive_vector or a shared_vector
template <class Target>
void scatter(sparse_column a, double scale, Target out) {
  for (std::size_t p = 0; p < a.values.size(); ++p) out.add(a.rows[p], a.values[p] * scale);
}

// out += scale * a^2, entry by entry
template <class Target>
void scatter_squares(sparse_column a, double scale, Target out) {
  for (std::size_t p = 0; p < a.values.size(); ++p) {
    out.add(a.rows[p], a.values[p] * a.values[p] * scale);
  }
}

}  // namespace ravelin
