#pragma once

#include <vector>

#include "plugins/mexmorvane/instance_sweep.hpp"
#include "plugins/mexmorvane/records.hpp"

namespace ravelin::trainer {

// The function that a Newton iteration works on:
//
//   btau sum_i (sqrt(bmu^2 + x_i^2) - bmu)  +  loss(x)  +  reg/2 ||x - x_anchor||^2
//   ----------- smoothed l1 term ----------                ---- proximal term ----
struct newton_model {
  const problem_data& data;
  const params& options;
  instance_sweep& sweep;  // runs the least-squares loops over the matrix
  double btau;
  double bmu;
  std::vector<double> x_anchor;
};

}  // namespace ravelin::trainer
