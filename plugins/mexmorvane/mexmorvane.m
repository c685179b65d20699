% MEXMORVANE  Train a sparse linear model by a truncated Newton method.
%
%   [x, run_time, history_f, history_t] = mexmorvane(b, A)
%   [x, run_time, history_f, history_t] = mexmorvane(b, A, options)
%
%   Minimises  tau * sum(sqrt(mu^2 + x.^2) - mu) + loss(x),  where, with z = A'*x,
%
%     mode 0   squared hinge   loss = sum(max(0, 1 - b.*z).^2)
%     mode 1   logistic        loss = sum(log(1 + exp(-b.*z)))
%     mode 2   least squares   loss = sum((z - b).^2) / 2
%
%   A, the instance matrix, is sparse, real and double, with one COLUMN for
%   each instance and one row for each feature. b, the label vector, is full,
%   real and double, with at least one entry for each instance. In modes 0 and
%   1 the labels are +1 and -1, not 1 and 0. Neither may contain NaN or Inf.
%
%   The first term is a smoothed tau * norm(x, 1), so the small entries of x
%   are near zero, not exactly zero. A continuation lowers the working values
%   btau and bmu from initTau and initMu to tau and mu, and runs Newton
%   iterations at each stage.
%
%   Outputs
%     x           the solution, one entry for each feature
%     run_time    the solver's wall-clock seconds
%     history_f   loss(x) + tau * norm(x, 1) after each Newton iteration
%     history_t   the seconds up to each, less the time taken by history_f
%   A call that asks for no output gets [] and not x. A run that reaches its
%   limits returns the last iterate. normg in the progress text tells how good
%   that is only once both printed ratios, bmu/mu and btau/tau, are 1.0; until
%   then it can be tiny at an x that is far from the solution.
%
%   Options: fields of a struct, with their defaults. Other fields are ignored.
%     mode           1      the loss, as above
%     tau            1      weight of the l1 term
%     mu             0.01   smoothing of the l1 term; positive, see below
%     initTau        100    first btau; if given, at least tau
%     initMu         1      first bmu; if given, at least mu
%     beta           0.5    factor that lowers btau and bmu at each stage
%     tol            0.1    the solve ends at tau and mu with a gradient norm
%                           (normg) below tol
%     itol           0.1    an earlier stage ends with normg below itol
%     maxCitr        1000   limit of stages (continuation iterations)
%     maxNitr        1000   limit of Newton iterations at each stage
%     reg            0.01   weight of the proximal term of the Newton model
%     tolpcg         0.1    relative residual of the conjugate gradients (PCG)
%     maxitrpcg      100    limit of their iterations
%     mxstepsize     0.999  factor on every step
%     mxIlinesearch  20     limit of line-search trials; each shrinks the step
%                           by 0.8, and after the last it is taken untested
%     c1             1e-5   sufficient-decrease constant of the line search
%     c2             0.99   curvature constant of the line search
%     verbose        1      1 prints the progress, 0 does not
%     threads               OpenMP threads, from 1 to 1024 or the processor
%                           count if larger. It stays set for the whole
%                           process; without it the count is left as it is.
%   An option is a real number or a logical. Counts are truncated to 32-bit
%   integers, and -1 is a limit that is never reached. Least squares halves
%   the unit step until the model does not rise, and uses none of
%   mxIlinesearch, c1 and c2. It also gains the most from threads: the other
%   losses pass over A on one. For a small problem, above all on a busy
%   machine, threads = 1 is fastest.
%
%   Threads change the rounding, and that can change the path of the solve.
%   Results for different thread counts, or from run to run with several
%   threads, agree only as far as the tolerances determine them: x has differed
%   by 1e-2 (relative) at a like objective. One thread repeats to the bit.
%
%   mu = 0 does not give the exact l1 term; a small mu, such as 1e-8, comes
%   close. The term can be evaluated only while bmu is positive and above about
%   1e-154 * max(abs(x)), and 1e-161 in any case. A run that goes beyond that
%   fails, unless tau is 0. With mu <= 0, only maxCitr can end it in time.
%
%   If the first stage is slow: its proximal term is centred on zero, so it
%   runs to maxNitr whenever norm(x) there exceeds itol / reg (10 by default).
%   The answer is still right. A smaller reg, such as 1e-4, is the remedy.
%
%   Errors: a bad argument, a lack of memory, too small a mu, or an iterate
%   that is no longer finite prints one line that begins "Error: " and returns
%   x = [] and no other output. The plug-in raises no error, so test
%   isempty(x); a call that asked for more outputs then fails in the
%   interpreter, for lack of them.
%   "Warning!! Not a descent." reports an uphill direction; the solve goes on.
%
%   Example:
%     A = sparse([1 2 -1 -2; 1 -1 1 -1]);  b = [1; 1; -1; -1];
%     x = mexmorvane(b, A, struct('tau', 0.1, 'verbose', 0));
%     sign(A' * x)    % equals b
