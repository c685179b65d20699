// The solver written one step to a loop, with a temporary for each product and a call of pow for
// each square. The tests hold the real solver to its bits; the benchmark compares their speeds.
#pragma once

#include <span>

#include "solver_mpi/mpi_ravelin.hpp"

namespace ravelin {

void plain_ravelin(int rank, const local_problem& problem, std::span<double> x, std::span<double> y,
                   const solver_settings& settings);

}  // namespace ravelin
