/*
 * Alternates a parallel phase that moves x and the residual together with an evaluation that turns
 * both into an objective, records it, prints it and tests it against the target. The residual is
 * the state that ties the phases: updates maintain it, the objective trusts it, and some rounds
 * rebuild it from x. Only the update phase runs on the clock, so neither evaluation nor printing
 * counts as elapsed time.
 */
#include "plugins/vastrun/run_computation.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "plugins/common/gettime.hpp"
#include "plugins/common/parallel.hpp"
#include "plugins/vastrun/coordinate_updates.hpp"

namespace ravelin::descent {
namespace {

// residual = A x - observations
void recompute_residual(const problem_data& data, std::span<double> residual) {
  // With x = 0 this leaves -observations. The columns are added without protection from other
  // writers, so no update phase may be running.
  for (std::size_t k = 0; k < data.n_rows; ++k) residual[k] = -data.observations[k];
  for (std::size_t q = 0; q < data.n_cols; ++q) {
    scatter(data.sparse_matrix.column(q), data.x[q], exclusive_vector{residual});
  }
}

// Takes the residual as given instead of multiplying by A, so it must belong to the present x. For
// l1_weight 0.5, x = (2, -1) and residual (1, 2) the result is 0.5 * 3 + 0.5 * 5 = 4.
double objective(const problem_data& data, std::span<const double> residual) {
  double l1_norm = 0.0;
  for (const double x_i : data.x) l1_norm += std::abs(x_i);
  return data.l1_weight * l1_norm + 0.5 * sum_of_squares(residual);
}

std::size_t count_nonzeros(std::span<const double> x) {
  return parallel_sum(x.size(), [&](std::size_t i) -> std::size_t { return x[i] != 0.0; });
}

// All the text of a run. Every line is flushed, so that a long run can be watched.
class run_report {
 public:
  run_report(const problem_data& data, const run_settings& settings, std::ostream& experiment_log)
      : data_(data),
        settings_(settings),
        experiment_log_(experiment_log),
        run_file_("zelk" + std::to_string(data.n_cols) + ".txt") {
    experiment_log_.precision(16);
  }

  // This line goes to the log alone and ends at the objective: seven fields, where the lines of
  // the rounds have nine with f_opt and the nonzero count.
  void start(double elapsed, double f_value) {
    leading_fields(experiment_log_, elapsed, 0.0, f_value) << std::endl;
  }

  void round(double elapsed, double epochs, double f_value, std::size_t nnz) {
    for (std::ostream* out : {&std::cout, &experiment_log_}) {
      leading_fields(*out, elapsed, epochs, f_value)
          << ',' << settings_.f_opt << ',' << nnz << std::endl;
    }
    run_file_ << f_value << '\n' << settings_.f_opt << "\nCheck termination" << std::endl;
  }

  void close(double elapsed, double epochs, double precision_solved) {
    std::cout << std::endl;
    // The cast gives both list entries one type, without which the loop's initializer list could
    // not be deduced.
    for (std::ostream* out : {&std::cout, static_cast<std::ostream*>(&run_file_)}) {
      *out << "Precision solved: " << precision_solved << ", Iterations: " << epochs << '\n'
           << "CPU time: " << elapsed << std::endl;
    }
  }

 private:
  std::ostream& leading_fields(std::ostream& out, double elapsed, double epochs, double f_value) {
    return out << settings_.threads_update << ',' << data_.n_cols << ',' << data_.n_rows << ','
               << settings_.beta_floor << ',' << elapsed << ',' << epochs << ',' << f_value;
  }

  const problem_data& data_;
  const run_settings& settings_;
  std::ostream& experiment_log_;
  std::ofstream run_file_;
};

}  // namespace

double run_computation(problem_data& data, const run_settings& settings,
                       const generator_list& thread_rngs, std::ostream& experiment_log,
                       run_progress& progress) {
  run_report report(data, settings, experiment_log);
  // The thread count comes first, so that the team that is reseeded has the size of the one that
  // updates. thread_rngs needs an entry for every thread of that team.
  omp_set_num_threads(settings.threads_update);
  init_random_seeds(thread_rngs);

  data.x.assign(data.n_cols, 0.0);
  std::vector<double> residual(data.n_rows);
  recompute_residual(data, residual);
  double f_value = objective(data, residual);
  report.start(progress.elapsed, f_value);

  // The division drops the remainder, and epoch_step follows the rounded count: 10 columns and 4
  // evaluations per epoch give 2 updates a round and a step of 0.2, not 0.25.
  const auto updates_per_round = data.n_cols / static_cast<std::size_t>(settings.evals_per_epoch);
  const auto epoch_step = static_cast<double>(updates_per_round) / static_cast<double>(data.n_cols);
  double epochs = 0.0;
  for (int j = 0; j < settings.max_rounds; ++j) {
    const double t0 = gettime_();
    update_coordinates(data, residual, settings.step_scale, thread_rngs, updates_per_round);
    progress.elapsed += gettime_() - t0;

    omp_set_num_threads(settings.threads_eval);
    if (j % 3 == 0) recompute_residual(data, residual);  // the kept one drifts through rounding
    f_value = objective(data, residual);
    progress.history.record(f_value, progress.elapsed);
    const std::size_t nnz = count_nonzeros(data.x);
    // The next update phase takes its team size from this setting, and so does the caller once the
    // loop ends.
    omp_set_num_threads(settings.threads_update);

    epochs += epoch_step;
    report.round(progress.elapsed, epochs, f_value, nnz);
    // Compares gaps to f_opt: with f_opt 1 and f_target 1.5, an objective of 1.25 stops the run
    // because 0.5 >= 0.25. A NaN objective never passes, so such a run goes on to max_rounds.
    if (settings.f_target - settings.f_opt >= f_value - settings.f_opt) break;
  }
  report.close(progress.elapsed, epochs, f_value - settings.f_opt);
  return f_value;
}

}  // namespace ravelin::descent
