% A ring buffer of the last three pairs of a limited-memory BFGS method.
disp('== memstow: four pairs stored into a history with room for three');
Y = zeros(2, 3);
S = zeros(2, 3);    % not S = Y: the two must not share their data

for k = 1:4
  memstow([k; k], [-k; -k], Y, S, 0, int32(mod(k - 1, 3) + 1));
end

fprintf('Y = %s\nS = %s\n', mat2str(Y), mat2str(S));
verdict(isequal(Y, [4 2 3; 4 2 3]) && isequal(S, -Y), 'the fourth pair replaced the first, in place');
