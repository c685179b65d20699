// Truncated Newton iterations, inside a continuation that lowers btau and bmu to tau and mu.
#pragma once

#include "plugins/common/history.hpp"
#include "plugins/mexmorvane/records.hpp"

namespace ravelin::trainer {

enum class solve_status { finished, not_finite, l1_term_lost, out_of_memory };

// Trains from x = 0. When it has finished, by its tolerance or by its limits, the solution is in
// data.x and `history` has an entry for each Newton iteration.
solve_status morvane(problem_data& data, const params& options, run_history& history,
                     printer print);

}  // namespace ravelin::trainer
