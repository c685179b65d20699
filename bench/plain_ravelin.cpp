// Linked ahead of the real solver, this makes a program that runs the plain version instead.
#include "tests/solver_mpi/plain_solver.hpp"

void ravelin::Ravelin::ravelin(int rank, const local_problem& problem, std::span<double> x,
                               std::span<double> y, const solver_settings& settings) {
  plain_ravelin(rank, problem, x, y, settings);
}
