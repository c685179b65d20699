/*
 * Builds one random stream per thread and lets a thread find its own by its OpenMP number, so
 * drawing takes no lock. The list is filled serially under a scope guard that keeps GSL from
 * aborting, and failures leave as exceptions. Entry t has seed t after creation and again after
 * the parallel reseeding.
 */
#include "plugins/vastrun/generators.hpp"

#include <gsl/gsl_errno.h>
#include <omp.h>

#include <cstdlib>
#include <new>

namespace ravelin::descent {
namespace {

// While one exists, GSL reports a failure by its return value instead of aborting the process.
class gsl_errors_returned {
 public:
  gsl_errors_returned() : previous_(gsl_set_error_handler_off()) {}
  gsl_errors_returned(const gsl_errors_returned&) = delete;
  ~gsl_errors_returned() { gsl_set_error_handler(previous_); }

 private:
  gsl_error_handler_t* previous_;
};

}  // namespace

generator_list create_generators(int thread_count, std::size_t n_cols) {
  const gsl_errors_returned no_abort;
  const gsl_rng_type* const previous_default = gsl_rng_default;
  if (gsl_rng_env_setup() == nullptr) {
    gsl_rng_default = previous_default;  // GSL leaves it null, for its other users to trip over
    throw generator_error{"GSL_RNG_TYPE names no generator that GSL knows."};
  }
  // gsl_rng_uniform_int puts this same bound on its n, so min 1 and max 100 allow 99 columns. The
  // check belongs here because the draws come after no_abort has put the old handler back.
  if (n_cols > gsl_rng_default->max - gsl_rng_default->min) {
    throw generator_error{"n_cols exceeds the range of the generator that GSL_RNG_TYPE selects."};
  }

  generator_list thread_rngs(static_cast<std::size_t>(thread_count));
  for (std::size_t t = 0; t < thread_rngs.size(); ++t) {
    thread_rngs[t].reset(gsl_rng_alloc(gsl_rng_default));
    // The generators allocated so far are freed as the list unwinds.
    if (!thread_rngs[t]) throw std::bad_alloc();
    gsl_rng_set(thread_rngs[t].get(), t);
  }
  return thread_rngs;
}

gsl_rng* bind_generator(const generator_list& thread_rngs) {
  return thread_rngs[static_cast<std::size_t>(omp_get_thread_num())].get();
}

void init_random_seeds(const generator_list& thread_rngs) {
#pragma omp parallel
  {
    const int my_thread_id = omp_get_thread_num();
    gsl_rng_set(bind_generator(thread_rngs), static_cast<unsigned long>(my_thread_id));
    if (my_thread_id == 0) {
      const int TOTAL_THREADS = omp_get_num_threads();
      std::srand(1);
      for (int draw = 0; draw < TOTAL_THREADS; ++draw) std::rand();
    }
  }
}

}  // namespace ravelin::descent
