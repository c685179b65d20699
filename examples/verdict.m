function verdict(is_right, claim)
% VERDICT  End an example: say that its answer is right, or fail.
  if ~is_right
    error('WRONG: it is not true that %s.', claim);
  end
  fprintf('RIGHT: %s.\n\n', claim);
end
