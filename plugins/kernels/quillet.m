% QUILLET  Nonincreasing least-squares fit of y - lambda, clipped at zero.
%
%   x = quillet(y, lambda)
%
%   Finds the sequence x(1) >= x(2) >= ... >= x(n) that is nearest to
%   y - lambda in the least-squares sense and replaces its negative entries
%   by 0. With y = sort(abs(v), 'descend') and nonincreasing weights lambda,
%   this is the core of the proximal operator of the sorted weighted l1 norm.
%   The time is linear in n for any input.
%
%   y and lambda are real, full, double n-by-1 vectors, n < 2^31, and x is
%   n-by-1. Any other argument, or running out of memory, raises an error. A
%   call with no arguments does nothing. A NaN stays where it is, and the
%   entries on either side of it are fitted separately.
%
%   Example:
%     quillet([4; 2; 3; 0], [1; 1; 1; 1])    % [3; 1.5; 1.5; 0]
