function varargout = in_temporary_folder(work)
% IN_TEMPORARY_FOLDER  Call work() in a new folder, which is removed with whatever it wrote there.
  folder = tempname();
  mkdir(folder);
  home = cd(folder);
  cleanup = onCleanup(@() leave(folder, home));
  [varargout{1:nargout}] = work();
end

function leave(folder, home)
  cd(home);
  if exist('OCTAVE_VERSION', 'builtin')
    confirm_recursive_rmdir(false, 'local');
  end
  rmdir(folder, 's');
end
