#include "solver_mpi/mpi_gen.hpp"

#include <cstddef>
#include <cstdlib>
#include <ctime>

#include "solver_mpi/mpi_matvec.hpp"

namespace ravelin {
namespace {

// The rank sets apart processes that start within the same second.
void seed_from_clock(int rank) {
  const double seed = static_cast<double>(std::time(nullptr)) + rank * 59049.0;
  srandom(static_cast<unsigned>(static_cast<std::int64_t>(seed)));
}

// Uniform on [-1, 1].
double uniform_draw() {
  const double r = std::rand() / 2147483647.0;
  return (r + r) - 1.0;
}

std::vector<double> planted_minimiser(int rank, const block_sizes& sizes,
                                      const problem_recipe& recipe) {
  std::vector<double> x_star(static_cast<std::size_t>(sizes.n_local));
  for (std::int64_t i = 0; i < sizes.k_local && rank * sizes.k_local + i <= recipe.k; ++i) {
    x_star[static_cast<std::size_t>(i)] =
        i % 2 == 0 ? recipe.large_value * -100.0 : recipe.small_value;
  }
  return x_star;
}

}  // namespace

// With s a subgradient of ||x||_1 at x_star and e = diag(d)^-1 G^T s, the choice b = A x_star + e
// gives A^T (b - A x_star) = s, which is the condition for x_star to be the minimiser.
local_problem Generator::strongly_convex(int rank, const block_sizes& sizes,
                                         const problem_recipe& recipe) {
  const auto n_local = static_cast<std::size_t>(sizes.n_local);
  const auto m_local = static_cast<std::size_t>(sizes.m_local);
  seed_from_clock(rank);

  local_problem problem{.A = {recipe.Q, std::vector<double>(n_local)},
                        .b = std::vector<double>(m_local),
                        .x_star = planted_minimiser(rank, sizes, recipe)};
  auto& [A, b, x_star] = problem;
  for (std::size_t i = 0; i < n_local; ++i) {
    A.d[i] = i % 2 == 0 ? recipe.small_value : recipe.large_value;
  }

  std::vector<double> s(n_local);
  for (std::size_t i = 0; i < n_local; ++i) {
    s[i] = x_star[i] > 0 ? 1.0 : x_star[i] < 0 ? -1.0 : uniform_draw();
  }

  std::vector<double> e(m_local);
  Matvec::matvec_G_transpose(A.Q, s, e);
  for (std::size_t i = 0; i < n_local; ++i) e[i] /= A.d[i];
  for (std::size_t i = n_local; i < m_local; ++i) e[i] = uniform_draw();

  Matvec::matvec_A_forward(A, x_star, b);
  for (std::size_t i = 0; i < m_local; ++i) b[i] += e[i];
  return problem;
}

}  // namespace ravelin
