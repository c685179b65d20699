// [x, run_time, history_f, history_t] = mexmorvane(label_vector, instance_matrix, option_struct)
// See mexmorvane.m.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "mex.h"
#include "plugins/common/gettime.hpp"
#include "plugins/common/mx_checks.hpp"
#include "plugins/common/mx_values.hpp"
#include "plugins/mexmorvane/morvane.hpp"
#include "plugins/mexmorvane/options.hpp"

namespace ravelin::trainer {
namespace {

bool all_finite(std::span<const double> values) {
  return std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
}

// Borrows the data, once it is known to be safe to read.
problem_data read_problem_sparse(const mxArray* label_vector, const mxArray* instance_matrix) {
  // The type checks come before the data pointers are taken, since the code below reads both
  // arrays as doubles.
  if (!is_real_sparse_double(instance_matrix)) {
    throw rejection("Error: instance matrix must be sparse and real.\n");
  }
  if (!is_real_full_double(label_vector)) {
    throw rejection("Error: label vector must be full and real.\n");
  }
  const std::size_t n_instances = mxGetN(instance_matrix);
  if (mxGetNumberOfElements(label_vector) < n_instances) {
    throw rejection("Error: label vector must have an entry for each column of the matrix.\n");
  }

  const csc_matrix A = borrow_sparse(instance_matrix);
  // Surplus labels are ignored: of 12 labels for 10 columns, the first 10 are used.
  const std::span<const double> labels(mxGetPr(label_vector), n_instances);
  // One NaN or Inf would spread through the dot products into the gradient.
  if (!all_finite(A.values(n_instances))) {
    throw rejection("Error: instance matrix must not contain NaN or Inf.\n");
  }
  if (!all_finite(labels)) throw rejection("Error: label vector must not contain NaN or Inf.\n");
  // Columns are instances and rows are features.
  return {n_instances, mxGetM(instance_matrix), A, labels};
}

// Fills `options` and binds the data. The thread count changes only once all input has passed.
problem_data chk_input(int n_inputs, const mxArray* inputs[], params& options) {
  if (n_inputs < 2) throw rejection("Error: at least two arguments are required.\n");
  if (n_inputs > 3) throw rejection("Error: maximum three arguments.\n");
  if (!mxIsDouble(inputs[0]) || !mxIsDouble(inputs[1])) {
    throw rejection("Error: label vector and instance matrix must be double\n");
  }
  // The count is tested first, so inputs[2] is read only when it was passed.
  const bool threads_given = n_inputs == 3 && read_options(inputs[2], options);
  problem_data data = read_problem_sparse(inputs[0], inputs[1]);
  // For least squares the solver sizes its sweep by omp_get_max_threads, so this must precede
  // morvane. read_options has bounded the value, so the cast to int keeps it.
  if (threads_given) omp_set_num_threads(static_cast<int>(options.threads));
  return data;
}

void chk_output(int n_outputs) {
  if (n_outputs > 4) throw rejection("Error: maximum four output arguments.\n");
}

// Turns each status but finished into a rejection, so output is reached only after a finished
// solve.
void chk_status(solve_status status) {
  if (status == solve_status::not_finite) {
    throw rejection("Error: x or its gradient is not finite; check the options and the scaling.\n");
  }
  if (status == solve_status::l1_term_lost) {
    throw rejection("Error: the l1 term cannot be evaluated; choose a larger, positive mu.\n");
  }
  if (status == solve_status::out_of_memory) {
    throw rejection("Error: out of memory for an instance matrix of this size.\n");
  }
}

mxArray* create_empty() { return mxCreateDoubleMatrix(0, 0, mxREAL); }

void output(int n_outputs, mxArray* outputs[], const problem_data& data, double run_time,
            const run_history& history) {
  // The order is that of the values returned to the caller; run_time is passed as a span of one.
  const std::span<const double> results[] = {
      data.x, {&run_time, 1}, history.history_f, history.history_t};
  create_outputs(n_outputs, outputs, results);
  // MATLAB can take outputs[0] as ans even when the caller asks for no output.
  if (n_outputs == 0) outputs[0] = create_empty();
}

}  // namespace
}  // namespace ravelin::trainer

void mexFunction(int n_outputs, mxArray* outputs[], int n_inputs, const mxArray* inputs[]) {
  using namespace ravelin;
  using namespace ravelin::trainer;
  try {
    params options;
    problem_data data = chk_input(n_inputs, inputs, options);
    chk_output(n_outputs);

    run_history history;
    // The clock starts here, so checking the input is not timed.
    const double t0 = gettime_();
    chk_status(morvane(data, options, history, mexPrintf));
    // The second clock reading is an argument, so it is taken before output creates the results.
    output(n_outputs, outputs, data, gettime_() - t0, history);
  } catch (const rejection& reason) {
    // The text goes through %s so that a percent sign in it is not read as a format.
    mexPrintf("%s", reason.line);
    // A rejected call returns normally with an empty first output instead of raising an error.
    outputs[0] = create_empty();
  }
}
