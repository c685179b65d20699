function bench(launcher, mpi_small, mpi_plain)
% Prints one table of speeds. Each is the best of several runs, and is set against a unit that was
% timed in turns with it, so that the machine's moods touch both alike.
  fprintf('%-42s %10s %7s  %-24s %s\n', '', 'time', 'ratio', '', 'target');
  rand('seed', 1);
  randn('seed', 1);
  n = 20000;
  m = 100000;
  A = sparse(randi(n, m * 40, 1), repelem((1:m)', 40), randn(m * 40, 1), n, m);
  bench_mexmorvane(A);
  bench_vastrun(A);
  bench_mpi(launcher, mpi_small, mpi_plain);
  bench_quillet();
  bench_memstow();
end

function bench_mexmorvane(A)
  [n, m] = size(A);
  xt = [randn(200, 1); zeros(n - 200, 1)];
  z = A' * xt + 0.1 * randn(m, 1);
  labels = {sign(z), sign(z), z};
  for row = [0 1 125; 1 1 85; 2 1 70; 2 4 22]'
    options = struct('mode', row(1), 'threads', row(2), 'tau', 10, 'reg', 1e-4, 'verbose', 0);
    t = best_of(7, @() nthargout(2, @mexmorvane, labels{row(1) + 1}, A, options), @() unit(A));
    report(sprintf('mexmorvane, mode %d, %d thread(s)', row(1:2)), t(1), t(1) / t(2), ...
           'times A*(A''*v)', sprintf('<= %g', row(3)));
  end
end

function bench_vastrun(A)
  [n, m] = size(A);
  b = A * full(sprandn(m, 1, 0.005)) + 0.01 * randn(n, 1);
  l1_weight = 0.1 * norm(A' * b, inf);
  omega = max(sum(A ~= 0, 2));
  for row = [1 2.1; 4 0.7]'
    run = @() round_time(m, n, 0, 0, 0, row(1), omega, A, b, 30, l1_weight);
    t = best_of(7, run, @() unit(A));
    report(sprintf('vastrun, a round, %d thread(s)', row(1)), t(1), t(1) / t(2), ...
           'times A*(A''*v)', sprintf('<= %g', row(2)));
  end
end

function bench_mpi(launcher, small, plain)
  run = @(program, P) @() iteration_time(sprintf('%s %d "%s"', launcher, P, program));
  t = best_of(7, run(small, 1), run(small, 2), run(small, 4), run(plain, 4));
  name = 'ravelin_mpi, iteration and unknown, P = ';
  report([name '1'], t(1), 1, 'speed against P = 1', '');
  report([name '2'], t(2), t(1) / t(2), 'speed against P = 1', '');
  report([name '4'], t(3), t(1) / t(3), 'speed against P = 1', '>= 3');
  report([name '4'], t(3), t(4) / t(3), 'speed against plain code', '>= 1.5');
end

function bench_quillet()
  for exponent = [6 7]
    n = 10^exponent;
    lambda = linspace(1, 0, n)';
    y = 3 * abs(randn(n, 1));
    inputs = struct('sorted', sort(y, 'descend'), 'increasing', sort(y), 'random', y);
    for [y, kind] = inputs
      t = best_of(7, @() timed(@() quillet(y, lambda)), @() timed(@() y - lambda));
      target = merge(exponent == 7 && strcmp(kind, 'sorted'), '<= 3.5', '');
      report(sprintf('quillet, 10^%d, %s', exponent, kind), t(1), t(1) / t(2), ...
             'times y - lambda', target);
    end
  end
end

function bench_memstow()
  t = best_of(7, @() store_time(1000), @() store_time(2));
  report('memstow, 10^4 rows, 1000 columns', t(1), t(1) / t(2), 'times that for 2 columns', '');
end

% The least that each of the functions returns, when they are called in turns.
function best = best_of(runs, varargin)
  best = inf(size(varargin));
  for k = 1:runs
    best = min(best, cellfun(@(measure) measure(), varargin));
  end
end

function seconds = timed(work)
  start = tic;
  result = work();
  seconds = toc(start);
end

function seconds = unit(A)
  v = ones(rows(A), 1);
  seconds = inf;
  for k = 1:5
    start = tic;
    A * (A' * v);
    seconds = min(seconds, toc(start));
  end
end

function seconds = round_time(varargin)
  % vastrun prints below the reach of evalc, so its lines are diverted at the file descriptor.
  fflush(stdout);
  [console, sink] = deal(fopen('/dev/null', 'w'), fopen('/dev/null', 'w'));
  dup2(stdout, console);
  dup2(sink, stdout);
  [~, ~, elapsed, history_f] = vastrun(varargin{:});
  dup2(console, stdout);
  arrayfun(@fclose, [console, sink]);
  seconds = elapsed / (numel(history_f) - 1);
end

function seconds = iteration_time(command)
  [status, text] = system(command);
  assert(status == 0, '%s failed', command);
  numbers = @(label) str2double([regexp(text, [label ' (\S+)'], 'tokens'){:}]);
  seconds = numbers('at time')(end) / sum(numbers('pcg iteration') + 1) / sum(numbers('n_\d+ ='));
end

function seconds = store_time(columns)
  [y, Y, S, column] = deal(ones(1e4, 1), zeros(1e4, columns), zeros(1e4, columns), int32(columns));
  start = tic;
  for k = 1:2000
    memstow(y, y, Y, S, 0, column);
  end
  seconds = toc(start) / 2000;
end

% `target` is a condition on the ratio, such as '<= 2', or is empty.
function report(name, seconds, ratio, meaning, target)
  if ~isempty(target) && ~eval(['ratio ' target])
    target = [target '  MISSED'];
  end
  fprintf('%-42s %8.2e s %7.2f  %-24s %s\n', name, seconds, ratio, meaning, target);
  fflush(stdout);
end
