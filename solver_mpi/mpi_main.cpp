// ravelin_mpi: builds a synthetic problem of 2^RAVELIN_EXPONENT unknowns across all processes and
// solves it. It reads no input.
#include <mpi.h>
#include <sys/sysinfo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numbers>
#include <thread>

#include "solver_mpi/mpi_gen.hpp"
#include "solver_mpi/mpi_ravelin.hpp"

namespace ravelin {
namespace {

constexpr long long n = 1LL << RAVELIN_EXPONENT;  // unknowns
constexpr long long m = n + n;                    // rows
constexpr long long k = n / 1024;                 // nonzero entries of the minimiser

constexpr double small_value = 0.1;
constexpr double large_value = 100.0;
constexpr solver_settings settings{
    .outer_max = 100, .pcg_max = 10000, .smoothing = 1e-4, .pcg_tol = 0.1, .outer_tol = 0.001};

// Why the problem cannot be split into blocks of these sizes, or null if it can.
const char* split_fault(const block_sizes& sizes) {
  if (sizes.k_local == 0) return "no process would hold a nonzero entry of the minimiser";
  if (sizes.n_local % 2 != 0) return "each process would hold an odd number of them";
  return nullptr;
}

void print_sizes(int rank, const block_sizes& sizes) {
  std::printf("n_%d = %lld \n", rank, static_cast<long long>(sizes.n_local));
  std::printf("m_%d = %lld \n", rank, static_cast<long long>(sizes.m_local));
  std::printf("k_%d = %lld \n", rank, static_cast<long long>(sizes.k_local));
  std::fflush(stdout);
}

// The peak is in the solver: x_star, d, x, y and b, and the Newton system.
std::size_t bytes_needed(const block_sizes& sizes) {
  const auto doubles = (4 + newton_system::n_vectors) * sizes.n_local + sizes.m_local;
  return static_cast<std::size_t>(doubles) * sizeof(double);
}

// Linux would grant the arrays one by one, and then kill the process without a word as they are
// filled.
bool exceeds_machine(std::size_t bytes) {
  struct sysinfo node;
  return sysinfo(&node) == 0 && bytes > (node.totalram + node.totalswap) * node.mem_unit;
}

block_matrix rotation() {
  const volatile double theta = std::numbers::pi / 4;  // for the library's bits, not the compiler's
  const double cos = std::cos(theta), sin = std::sin(theta);
  return {{{cos, -sin}, {sin, cos}}};
}

void generate_and_solve(int rank, const block_sizes& sizes) {
  if (exceeds_machine(bytes_needed(sizes))) throw std::bad_alloc();
  const local_problem problem =
      Generator::strongly_convex(rank, sizes, {k, small_value, large_value, rotation()});
  if (rank == 0) std::puts("Problem generation finished ");

  std::vector<double> x(problem.x_star.size()), y(problem.x_star.size());
  Ravelin::ravelin(rank, problem, x, y, settings);
}

// The other processes may be waiting in a reduction already, so only an abort ends them all.
void abort_for_memory(int rank, const block_sizes& sizes) {
  std::fflush(stdout);
  std::fprintf(stderr, "ravelin_mpi: process %d is out of memory: it needs %.2f GiB\n", rank,
               static_cast<double>(bytes_needed(sizes)) / 0x1p30);
  // On an abort the launcher drops the lines that it has not yet forwarded.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  MPI_Abort(MPI_COMM_WORLD, EXIT_FAILURE);
}

int run(int rank, int P) {
  const block_sizes sizes{.n_local = n / P, .m_local = m / P, .k_local = k / P};
  if (const char* fault = split_fault(sizes)) {
    if (rank == 0) {
      std::fprintf(stderr, "ravelin_mpi: cannot split %lld unknowns over %d processes: %s\n", n, P,
                   fault);
    }
    return EXIT_FAILURE;
  }

  print_sizes(rank, sizes);
  try {
    generate_and_solve(rank, sizes);
  } catch (const std::bad_alloc&) {
    abort_for_memory(rank, sizes);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace ravelin

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int rank = 0, P = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &P);
  const int status = ravelin::run(rank, P);
  MPI_Finalize();
  return status;
}
