%!assert (quillet([4; 2; 3; 0], ones(4, 1)), [3; 1.5; 1.5; 0])
%!assert (quillet(zeros(0, 1), zeros(0, 1)), zeros(0, 1))
%!error <Second input argument should be> quillet([1; 2], sparse(2, 1))

%!test
%! % The last entry swallows a million blocks, one by one.
%! n = 1e6;
%! z = [(n:-1:1)'; n^2];
%! assert(all(quillet(z, zeros(n + 1, 1)) == mean(z)));
