%!shared A, b, omega
%! rand('seed', 1);  randn('seed', 1);
%! A = sprandn(300, 120, 0.05);
%! b = A * [randn(10, 1); zeros(110, 1)] + 0.01 * randn(300, 1);
%! omega = max(sum(A ~= 0, 2));    % a sparse scalar

%!test
%! % Any number of threads reaches the minimiser, and survives unloading in between.
%! for threads = [1 4 16]
%!   [f_last, ~, ~, ~, ~, x] = vastrun(120, 300, [], 0, 0, threads, omega, A, b, 300, 0.5);
%!   clear -f vastrun
%!   assert(f_last, sumsq(A * x - b) / 2 + 0.5 * norm(x, 1), -1e-12);
%!   u = x - A' * (A * x - b);
%!   assert(x, sign(u) .* max(abs(u) - 0.5, 0), 1e-8);
%! end

%!test
%! % All threads add into the same four rows, and lose nothing: the second round's f comes from the
%! % residual that they kept. A huge omega keeps the steps short, so that x is still moving by then.
%! n = 400000;
%! wide = sparse(randn(4, n));
%! y = [1; 2; 3; 4];
%! [f_last, ~, ~, ~, ~, x] = vastrun(n, 4, [], 0, 0, 4, n^2 / 10, wide, y, 2, 0.01);
%! assert(f_last, sumsq(wide * x - y) / 2 + 0.01 * norm(x, 1), -1e-9);

%!error <vastrun: sparse_matrix must be> vastrun(120, 300, 0, 0, 0, 1, omega, full(A), b, 1, 1)
