% MEMSTOW  Store a pair of vectors into the history of a limited-memory BFGS method.
%
%   memstow(y, s, y_memory, s_memory, ignored, lbfgs_end)
%
%   Copies y into column lbfgs_end of y_memory, and s into the same column of
%   s_memory. There is no output: the caller's matrices are changed IN PLACE,
%   in a time that does not depend on their number of columns.
%
%     y, s        at least size(y_memory, 1) entries each; the rest is unused
%     y_memory    the history of y; with no rows, nothing is written
%     s_memory    the history of s, addressed with the rows of y_memory
%     ignored     anything
%     lbfgs_end   the column, from 1 to size(y_memory, 2), of class int32
%
%   The first four must be real, full and double. A call that breaks any of
%   these rules raises an error and writes nothing.
%
%   Writing in place goes behind the interpreter's back. After B = A the two
%   variables share their data until one is assigned to, so a shared copy of
%   a history matrix changes too. Make each matrix by its own call of zeros:
%   after Y = zeros(n, m); S = Y; the call is rejected, since y would
%   overwrite s. In Octave a range (1:m), a diagonal matrix such as eye(n) or
%   a permutation matrix is not stored entry by entry, and what is written
%   into one is lost.
%
%   Example:
%     Y = zeros(2, 3);  S = zeros(2, 3);
%     memstow([1; 2], [3; 4], Y, S, 0, int32(2))    % Y(:, 2) is now [1; 2]
