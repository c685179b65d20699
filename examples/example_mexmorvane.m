% Of 200 features only the first five matter. Each of the three losses should find them.
disp('== mexmorvane: 2000 instances of 200 features, of which five matter');
rand('seed', 1);
randn('seed', 1);
A = sprandn(200, 2000, 0.2);    % one instance in each column
z = A' * [2; -2; 1; -1; 1; zeros(195, 1)] + 0.1 * randn(2000, 1);

losses = {'squared hinge', 'logistic', 'least squares'};
labels = {sign(z), sign(z), z};
found = false(1, 3);
for mode = 0:2
  options = struct('mode', mode, 'tau', 10, 'reg', 1e-4, 'threads', 2, 'verbose', 0);
  [x, run_time, history_f] = mexmorvane(labels{mode + 1}, A, options);
  [~, order] = sort(abs(x), 'descend');
  found(mode + 1) = isequal(sort(order(1:5))', 1:5) && isequal(sign(x(1:5))', [1 -1 1 -1 1]);
  fprintf('%-13s  %2d iterations, objective %7.2f, x(1:6) =%s\n', losses{mode + 1}, ...
          numel(history_f), history_f(end), sprintf(' %5.2f', x(1:6)));
end
verdict(all(found), 'each loss gives those five the largest weights, with their true signs');
