function run_tests(plugin)
% Checks that a plug-in is found with its help text, then runs the blocks of test_PLUGIN.m in a
% temporary folder.
  assert(exist(plugin), 3);
  assert(~isempty(strfind(evalc(['help ' plugin]), [upper(plugin) '  '])));
  [passed, total] = in_temporary_folder(@() test(['test_' plugin], 'quiet', stdout));
  assert(total > 0 && passed == total, '%d of %d tests passed', passed, total);
end
