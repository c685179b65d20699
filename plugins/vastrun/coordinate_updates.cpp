#include "plugins/vastrun/coordinate_updates.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "plugins/common/parallel.hpp"

namespace ravelin::descent {
namespace {

// sign(u) max(|u| - threshold, 0). A NaN passes through.
double soft_threshold(double u, double threshold) {
  const double sign = (u > 0) - (u < 0);
  const double excess = std::abs(u) - threshold;
  return sign * (0 > excess ? 0.0 : excess);
}

// One thread's part of the phase. Vector is shared_vector, or exclusive_vector in a team of one.
template <class Vector>
struct worker {
  const problem_data& data;
  std::span<const double> step_scale;
  Vector x;
  Vector residual;

  void update(std::size_t i) const {
    const sparse_column a = data.sparse_matrix.column(i);
    const double g = column_dot(a, residual);
    const double h = step_scale[i];
    const double x_old = x[i];
    const double delta = soft_threshold(x_old - g * h, h * data.l1_weight) - x_old;
    if (delta == 0.0) return;  // the usual case, since most coordinates stay at zero
    // Adding, not storing, keeps what another thread has done to x_i in the meantime.
    x.add(i, delta);
    scatter(a, delta, residual);
  }

  // A random column is never in the cache. So coordinates are drawn a batch ahead, though never
  // beyond `count`, and their data is on its way while earlier ones are updated.
  void run(gsl_rng* gsl_rng_r, std::size_t count) const {
    constexpr std::size_t batch_size = 256;
    std::array<std::size_t, batch_size> batch;
    for (std::size_t done = 0; done < count; done += batch_size) {
      const std::size_t size = std::min(batch_size, count - done);
      for (std::size_t k = 0; k < size; ++k) {
        const std::size_t i = batch[k] = gsl_rng_uniform_int(gsl_rng_r, data.n_cols);
        __builtin_prefetch(&data.sparse_matrix.csc_col_start[i]);
        __builtin_prefetch(&step_scale[i]);
        __builtin_prefetch(&x.entries[i]);
      }
      for (std::size_t k = 0; k < size; ++k) {
        const std::size_t ahead = k + prefetch_distance;
        if (ahead < size) prefetch(data.sparse_matrix.column(batch[ahead]));
        update(batch[k]);
      }
    }
  }
};

}  // namespace

void update_coordinates(problem_data& data, std::span<double> residual,
                        std::span<const double> step_scale, const generator_list& thread_rngs,
                        std::size_t n_updates) {
#pragma omp parallel
  {
    gsl_rng* const gsl_rng_r = bind_generator(thread_rngs);
    const index_range share = thread_share(n_updates);
    const std::size_t count = share.end - share.begin;
    if (omp_get_num_threads() == 1) {
      worker<exclusive_vector>{data, step_scale, {data.x}, {residual}}.run(gsl_rng_r, count);
    } else {
      worker<shared_vector>{data, step_scale, {data.x}, {residual}}.run(gsl_rng_r, count);
    }
  }
}

}  // namespace ravelin::descent
