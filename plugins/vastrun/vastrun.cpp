// [f_last, run_time, elapsed, history_f, history_t, x] = vastrun(n_cols, n_rows, ignored, f_opt,
//     f_target, thread_count, omega, sparse_matrix, observations, max_rounds, l1_weight)
// See vastrun.m.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>

#include "mex.h"
#include "plugins/common/mx_checks.hpp"
#include "plugins/common/mx_values.hpp"
#include "plugins/common/parallel.hpp"
#include "plugins/vastrun/experiment.hpp"

namespace ravelin::descent {
namespace {

// The readers below raise host errors directly: nothing is held or changed until all have passed.

double read_scalar(const mxArray* array, const char* name) {
  // mexErrMsgTxt does not return, so the dereference at the end is reached only with a value
  // present.
  const std::optional<double> value = first_element(array);
  if (!value) {
    char message[80];
    std::snprintf(message, sizeof message, "%s must be a real number.", name);
    mexErrMsgTxt(message);
  }
  return *value;
}

std::size_t read_count(const mxArray* array, const char* name, double least, double most) {
  const double value = read_scalar(array, name);
  // The range test must precede the cast, because converting a double that does not fit the
  // integer type is undefined.
  if (!truncates_into(value, least, most)) {
    char message[80];
    std::snprintf(message, sizeof message, "%s must be from %.0f to %.0f.", name, least, most);
    mexErrMsgTxt(message);
  }
  return static_cast<std::size_t>(value);
}

problem_data read_problem(const mxArray* inputs[]) {
  constexpr double largest_size = 0x1p53;  // beyond it a double no longer counts in ones
  // At least 2, because step_scaling divides by n_cols - 1.
  const std::size_t n_cols = read_count(inputs[0], "n_cols", 2, largest_size);
  const std::size_t n_rows = read_count(inputs[1], "n_rows", 0, largest_size);
  const double l1_weight = read_scalar(inputs[10], "l1_weight");

  const mxArray *A = inputs[7], *b = inputs[8];
  // The type checks come before the data is borrowed, since the code after them reads the arrays
  // as doubles without looking again.
  if (!is_real_sparse_double(A)) mexErrMsgTxt("sparse_matrix must be sparse, real and double.");
  if (mxGetM(A) != n_rows) mexErrMsgTxt("sparse_matrix must have n_rows rows.");
  if (mxGetN(A) < n_cols) mexErrMsgTxt("sparse_matrix must have at least n_cols columns.");
  if (!is_real_full_double(b)) mexErrMsgTxt("observations must be real, full and double.");
  if (mxGetNumberOfElements(b) < n_rows) {
    mexErrMsgTxt("observations must have at least n_rows entries.");
  }
  // The matrix and the observations stay in the host's arrays, so the result must not outlive the
  // call. The span cuts longer observations to n_rows: of 5 entries with n_rows 3, the first three
  // are used. x stays empty here and is sized by the run.
  return {borrow_sparse(A), {mxGetPr(b), n_rows}, {}, n_rows, n_cols, l1_weight};
}

// Needs the n_cols that read_problem has already checked.
experiment_settings read_settings(const mxArray* inputs[], std::size_t n_cols) {
  const double f_opt = read_scalar(inputs[3], "f_opt");
  const double f_target = read_scalar(inputs[4], "f_target");
  const auto threads = static_cast<int>(read_count(inputs[5], "thread_count", 1, thread_limit()));
  // For example, 5 threads, omega 11 and 101 columns give 1 + 4 * 10 / 100 = 1.4.
  const double beta = step_scaling(threads, read_scalar(inputs[6], "omega"), n_cols);
  // A small omega can cancel the leading 1: with 5 threads and 101 columns, omega -24 gives beta
  // 0, and the step lengths divide by beta. The finiteness test also turns away a NaN.
  if (!std::isfinite(beta) || beta <= 0) mexErrMsgTxt("omega must leave beta finite and positive.");
  const auto max_rounds = static_cast<int>(read_count(inputs[9], "max_rounds", 1, INT32_MAX));
  return {f_opt, f_target, threads, beta, max_rounds};
}

// Returns null, or why the experiment failed. It does not raise that itself, because a host need
// not run destructors on its way out.
const char* run_and_output(problem_data data, const experiment_settings& settings, int n_outputs,
                           mxArray* outputs[]) {
  experiment_result result{};
  try {
    result = run_experiment(data, settings);
  } catch (const generator_error& error) {
    // The message is a literal, so the pointer stays valid after the exception object is gone.
    return error.message;
  } catch (const std::bad_alloc&) {
    return "Out of memory.";
  }
  const auto& [elapsed, history] = result.progress;
  // The order here is the order of the outputs. The spans point into result and data.x, so both
  // must live until the outputs have been made.
  const std::span<const double> results[] = {{&result.f_last, 1}, {&result.run_time, 1},
                                             {&elapsed, 1},       history.history_f,
                                             history.history_t,   data.x};
  // A call that assigns nothing has n_outputs 0, yet the host still accepts a first output, which
  // it shows as ans.
  create_outputs(std::max(n_outputs, 1), outputs, results);
  return nullptr;
}

}  // namespace
}  // namespace ravelin::descent

void mexFunction(int n_outputs, mxArray* outputs[], int n_inputs, const mxArray* inputs[]) {
  using namespace ravelin::descent;
  // The readers index up to inputs[10], so this test has to come before them.
  if (n_inputs < 11) mexErrMsgTxt("Eleven input arguments are required.");
  if (n_outputs > 6) mexErrMsgTxt("At most six output arguments are returned.");
  const problem_data data = read_problem(inputs);
  const experiment_settings settings = read_settings(inputs, data.n_cols);
  // The data is passed by copy, so the x that the run fills belongs to the callee and is freed
  // before the error below is raised. The copy kept here still has an empty x and holds no memory
  // that a skipped destructor would leak.
  if (const char* failure = run_and_output(data, settings, n_outputs, outputs)) {
    mexErrMsgTxt(failure);
  }
}
