# Finds GNU Octave and its mex.h. Sets Octave_FOUND, Octave_INCLUDE_DIR, and Octave_COMMAND, which
# runs a script untouched by the user's own settings.
find_program(Octave_EXECUTABLE octave-cli)
find_program(Octave_CONFIG octave-config)
if(Octave_CONFIG)
  execute_process(COMMAND ${Octave_CONFIG} -p OCTINCLUDEDIR
                  OUTPUT_VARIABLE octave_headers OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_path(Octave_INCLUDE_DIR mex.h PATHS ${octave_headers} NO_DEFAULT_PATH)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Octave REQUIRED_VARS Octave_EXECUTABLE Octave_INCLUDE_DIR)
set(Octave_COMMAND ${Octave_EXECUTABLE} --norc --no-history --quiet)
