% A problem built around a known minimiser, so that the run can be given a target.
disp('== vastrun: 200 unknowns on two threads, until within 1e-6 of the known optimum');
rand('seed', 1);
randn('seed', 1);
A = sprandn(1000, 200, 0.05);
x_star = [3; -2; 1; zeros(197, 1)];
l1_weight = 0.5;
b = A * (x_star + (A' * A) \ (l1_weight * sign(x_star)));    % makes x_star the minimiser
f_opt = norm(A * x_star - b)^2 / 2 + l1_weight * norm(x_star, 1);
omega = max(sum(A ~= 0, 2));

% vastrun writes its files into the working directory.
[f_last, ~, ~, ~, ~, x] = in_temporary_folder( ...
    @() vastrun(200, 1000, 0, f_opt, f_opt + 1e-6, 2, omega, A, b, 200, l1_weight));

verdict(abs(f_last - f_opt) <= 1e-6 && norm(x - x_star) < 1e-3, 'x is the known minimiser');
