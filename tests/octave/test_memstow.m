%!test
%! Y = zeros(2, 3);  S = zeros(2, 3);
%! memstow([1; 2], [3; 4], Y, S, [], int32(2));
%! assert(Y, [0 1 0; 0 2 0]);
%! assert(S, [0 3 0; 0 4 0]);

%!test
%! Y = zeros(2, 3);  S = Y;
%! fail('memstow([1; 2], [3; 4], Y, S, 0, int32(2))', 'share their data');
%! assert(Y, zeros(2, 3));

%!test
%! % Ranges of columns are views into their parent, and may or may not overlap.
%! B = zeros(2, 4);  Y = B(:, 1:2);  S = B(:, 2:3);
%! fail('memstow([1; 2], [3; 4], Y, S, 0, int32(1))', 'share their data');
%! S = B(:, 3:4);
%! memstow([1; 2], [3; 4], Y, S, 0, int32(1));
%! assert([Y, S], [1 0 3 0; 2 0 4 0]);
