% The proximal operator of the sorted weighted l1 norm: sort, fit, and undo the sorting.
disp('== quillet: proximal operator of a sorted weighted l1 norm');
v = [-6; 0.5; 8; 5.5; -2];
lambda = [4; 3; 1.5; 1; 1];

[y, order] = sort(abs(v), 'descend');
x = zeros(size(v));
x(order) = quillet(y, lambda);
x = sign(v) .* x;

fprintf('v    = %s\nprox = %s\n', mat2str(v'), mat2str(x'));
verdict(isequal(x, [-3.5; 0; 4; 3.5; -1]), 'this is the answer worked out by hand');
