// One GSL random generator for each worker thread.
#pragma once

#include <gsl/gsl_rng.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace ravelin::descent {

struct generator_deleter {
  void operator()(gsl_rng* generator) const { gsl_rng_free(generator); }
};
using generator_list = std::vector<std::unique_ptr<gsl_rng, generator_deleter>>;

struct generator_error {
  const char* message;  // a literal
};

// Generators of the type that the environment selects, number t seeded with t. Throws a
// generator_error if there is no such type or it cannot draw from 0 to n_cols - 1.
generator_list create_generators(int thread_count, std::size_t n_cols);

// The calling thread's generator, in a team no larger than the list. Threads bind anew in every
// region, since a binding that outlived one would be wrong once the runtime changed the team.
gsl_rng* bind_generator(const generator_list& thread_rngs);

// Starts the team, each thread of which reseeds its generator with its own number. Leaves the C
// library's generator seeded with 1 and advanced by one draw for each thread.
void init_random_seeds(const generator_list& thread_rngs);

}  // namespace ravelin::descent
