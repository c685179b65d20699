%!shared A, b, z, quiet
%! rand('seed', 1);  randn('seed', 1);
%! A = sprandn(40, 300, 0.2);
%! z = A' * [randn(5, 1); zeros(35, 1)] + 0.1 * randn(300, 1);
%! b = sign(z);
%! quiet = struct('verbose', 0);

%!function [f, grad] = loss(mode, A, b, x)
%!  z = A' * x;
%!  switch mode
%!    case 0, v = max(0, 1 - b .* z);  f = sumsq(v);  grad = -2 * A * (v .* b);
%!    case 1, f = sum(log1p(exp(-b .* z)));  grad = -A * (b ./ (1 + exp(b .* z)));
%!    case 2, f = sumsq(z - b) / 2;  grad = A * (z - b);
%!  end
%!endfunction

%!test
%! % The solution is stationary, on any number of threads, and survives unloading in between.
%! for mode = 0:2
%!   for threads = [1 4 100]
%!     labels = {b, b, z}{mode + 1};
%!     options = struct('mode', mode, 'threads', threads, 'tau', 2, 'tol', 1e-5, 'reg', 1e-4, ...
%!                      'verbose', 0);
%!     [x, ~, history_f] = mexmorvane(labels, A, options);
%!     clear -f mexmorvane
%!     [f, grad] = loss(mode, A, labels, x);
%!     assert(norm(grad + 2 * x ./ hypot(x, 0.01)) < 1e-5);
%!     assert(history_f(end), f + 2 * norm(x, 1), -1e-12);
%!   end
%! end

%!test
%! % The history is of the new x even when the line search never tested that point.
%! for mode = 0:1
%!   for trials = [0 3]
%!     options = struct('mode', mode, 'mxIlinesearch', trials, 'c1', 9, 'maxCitr', 1, ...
%!                      'maxNitr', 2, 'threads', 1, 'verbose', 0);
%!     [x, ~, history_f] = mexmorvane(b, A, options);
%!     assert(history_f(end), loss(mode, A, b, x) + norm(x, 1), -1e-12);
%!   end
%! end

%!test
%! by_value = struct('mode', int32(2), 'verbose', false, 'tau', single(3), 'threads', true, ...
%!                   'unknown', @sin);
%! assert(mexmorvane(z, A, by_value), mexmorvane(z, A, struct('mode', 2, 'verbose', 0, 'tau', 3)));

%!test
%! evalc('x = mexmorvane(b, A, struct(''tau'', {}));');
%! assert(x, mexmorvane(b, A, quiet));

%!test
%! % A few bytes of input whose vectors would each fit into this machine, but not all together.
%! [~, system] = memory();
%! tall = sparse(floor(system.SystemMemory.Total / 8 / 2), 1);
%! text = evalc('x = mexmorvane(1, tall);');
%! assert(text, sprintf('Error: out of memory for an instance matrix of this size.\n'));
%! assert(x, []);
