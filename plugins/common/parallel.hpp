// Parallel loops over the OpenMP team as last set, and the two ways to add into a vector.
#pragma once

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <span>

namespace ravelin {

// The runtime ends the whole process when it cannot start a thread, so gateways refuse more.
inline int thread_limit() { return std::max(1024, omp_get_num_procs()); }

struct index_range {
  std::size_t begin;
  std::size_t end;
};

// The calling thread's share of [0, n): blocks of ceil(n / team), so the last threads may get none.
// OpenMP's own static schedule splits otherwise, which would change the last bits of sums.
inline index_range thread_share(std::size_t n) {
  const auto team = static_cast<std::size_t>(omp_get_num_threads());
  const auto thread = static_cast<std::size_t>(omp_get_thread_num());
  const std::size_t block = n / team + (n % team != 0);
  return {std::min(n, thread * block), std::min(n, (thread + 1) * block)};
}

// body(i) for every i < n
template <class Body>
void parallel_for(std::size_t n, Body body) {
#pragma omp parallel
  {
    const index_range share = thread_share(n);
    for (std::size_t i = share.begin; i < share.end; ++i) body(i);
  }
}

// The sum of term(i) over i < n: in order within each share, the shares as their threads finish.
template <class Term>
auto parallel_sum(std::size_t n, Term term) {
  decltype(term(n)) total = 0;
#pragma omp parallel
  {
    const index_range share = thread_share(n);
    decltype(total) partial = 0;
    for (std::size_t i = share.begin; i < share.end; ++i) partial += term(i);
#pragma omp atomic
    total += partial;
  }
  return total;
}

// A view of a vector that one thread has to itself.
struct exclusive_vector {
  std::span<double> entries;

  double operator[](std::size_t i) const { return entries[i]; }
  void add(std::size_t i, double value) const { entries[i] += value; }
};

// A view of a vector that several threads read and add into at once. No addition is lost, but
// nothing orders one entry against another.
struct shared_vector {
  std::span<double> entries;

  double operator[](std::size_t i) const {
    return std::atomic_ref(entries[i]).load(std::memory_order_relaxed);
  }
  void add(std::size_t i, double value) const {
    std::atomic_ref(entries[i]).fetch_add(value, std::memory_order_relaxed);
  }
};

}  // namespace ravelin
