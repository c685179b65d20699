// The update phase of a round.
#pragma once

#include <cstddef>
#include <span>

#include "plugins/vastrun/generators.hpp"
#include "plugins/vastrun/problem_data.hpp"

namespace ravelin::descent {

// The team, whatever its size, shares `n_updates` soft-threshold steps on random coordinates of
// data.x, and keeps residual = A x - observations as it goes. The threads take no locks, so one may
// see another's update half applied, but no addition is lost.
void update_coordinates(problem_data& data, std::span<double> residual,
                        std::span<const double> step_scale, const generator_list& thread_rngs,
                        std::size_t n_updates);

}  // namespace ravelin::descent
