#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "plugins/common/csc_matrix.hpp"

namespace ravelin::descent {

// minimise 1/2 ||A x - observations||^2 + l1_weight ||x||_1
struct problem_data {
  csc_matrix sparse_matrix;              // A, borrowed; columns from n_cols on are ignored
  std::span<const double> observations;  // borrowed
  std::vector<double> x;                 // the iterate, and in the end the result
  std::size_t n_rows;
  std::size_t n_cols;
  double l1_weight;
};

// v . v, summed in order
inline double sum_of_squares(std::span<const double> v) {
  double sum = 0.0;
  for (const double entry : v) sum += entry * entry;
  return sum;
}

}  // namespace ravelin::descent
