% VASTRUN  One timed experiment of asynchronous parallel coordinate descent.
%
%   [f_last, run_time, elapsed, history_f, history_t, x] = vastrun( ...
%       n_cols, n_rows, ignored, f_opt, f_target, thread_count, omega, ...
%       sparse_matrix, observations, max_rounds, l1_weight)
%
%   With A = sparse_matrix(:, 1:n_cols) and b = observations(1:n_rows), minimises
%
%     f(x) = norm(A*x - b)^2 / 2 + l1_weight * norm(x, 1)
%
%   from x = 0. In each round the threads share n_cols updates of random
%   coordinates, without locks; then f is evaluated and written out.
%
%   Inputs
%     n_cols         the number of unknowns, at least 2
%     n_rows         the number of rows of sparse_matrix
%     ignored        anything
%     f_opt          a reference optimal value, which f is reported against
%     f_target       the run ends once f - f_opt <= f_target - f_opt
%     thread_count   from 1 to 1024, or to the processor count if larger
%     omega          the most stored entries in a row, max(sum(A ~= 0, 2)).
%                    Steps are divided by beta, which must be finite and positive:
%                    beta = 1 + (thread_count - 1) * (omega - 1) / (n_cols - 1)
%     sparse_matrix  sparse, real and double, with at least n_cols columns
%     observations   full, real and double, with at least n_rows entries
%     max_rounds     from 1 to 2^31 - 1
%     l1_weight      the weight of the l1 term
%   The scalars are real numbers or logicals; counts are truncated.
%
%   Outputs
%     f_last         f after the last round
%     run_time       wall-clock seconds of the rounds, evaluations included
%     elapsed        seconds of the set-up and of the updates alone
%     history_f      norm(b)^2 / 2, then f after each round
%     history_t      1e-5, then elapsed after each round
%     x              the last iterate
%   One thread gives the same numbers every time; several do not. NaN in the
%   data shows as a NaN objective.
%
%   Text and files. Each round writes the line
%
%     thread_count,n_cols,n_rows,floor(beta),elapsed,rounds,f,f_opt,nnz(x)
%
%   to the standard output of the process, which a graphical session may not
%   show. In the working directory, each call OVERWRITES
%     zelk<n_cols>.txt               f and f_opt of each round, and a summary
%     results/vastrn.log             the first seven fields at x = 0, then the
%                                    line of each round
%     results/vastrn_histogram.log   always empty
%   A file that cannot be opened is left out without a message, as the two
%   logs are when there is no results directory.
%
%   Thread t = 0, 1, ... draws from its own GSL generator, seeded with t, of
%   the type that the environment variable GSL_RNG_TYPE names (by default
%   mt19937). A call leaves the process's OpenMP thread count at thread_count,
%   the precision of C++'s standard output at 16, and C's rand() reseeded.
%
%   Errors: a bad argument, an unknown GSL_RNG_TYPE, or one whose range is
%   smaller than n_cols raises an error before any file is touched. Running
%   out of memory raises an error too.
%
%   Example:
%     A = sparse([1 0; 0 2; 0 0]);  b = [3; 0.25; 1];
%     [f, ~, ~, ~, ~, x] = vastrun(2, 3, 0, 0, 0, 1, 1, A, b, 5, 1)    % x = [2; 0]
