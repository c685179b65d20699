set(RAVELIN_OCTAVE_DIR ${PROJECT_BINARY_DIR}/octave)
set(RAVELIN_MATLAB_DIR ${PROJECT_BINARY_DIR}/matlab)

# ravelin_add_plugin(NAME [COMPAT_32] SOURCES ... [LIBRARIES ...])
#
# Builds one plug-in, whose help file is NAME.m in the current folder, for each host there is:
#   NAME_octave   octave/NAME.mex
#   NAME_matlab   matlab/NAME.mexa64, or what MATLAB calls it on this platform
#   NAME_host     a sanitized library that a test links and calls through our own host
# COMPAT_32 selects the form of the interface with 32-bit dimensions, which Octave does not have.
function(ravelin_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 arg COMPAT_32 "" "SOURCES;LIBRARIES")
  set(index_form $<$<BOOL:${arg_COMPAT_32}>:MX_COMPAT_32>)

  if(RAVELIN_OCTAVE)
    set(exports ${PROJECT_SOURCE_DIR}/cmake/mex_exports.map)
    add_library(${name}_octave MODULE ${arg_SOURCES})
    target_include_directories(${name}_octave SYSTEM PRIVATE ${Octave_INCLUDE_DIR})
    target_link_libraries(${name}_octave PRIVATE ${arg_LIBRARIES})
    target_link_options(${name}_octave PRIVATE LINKER:--version-script=${exports})
    set_target_properties(${name}_octave PROPERTIES
      PREFIX "" OUTPUT_NAME ${name} SUFFIX .mex LINK_DEPENDS ${exports})
    ravelin_place_plugin(${name}_octave ${name} ${RAVELIN_OCTAVE_DIR})
    set_property(GLOBAL APPEND PROPERTY RAVELIN_OCTAVE_PLUGINS ${name})
  endif()

  if(Matlab_FOUND)
    matlab_add_mex(NAME ${name}_matlab MODULE OUTPUT_NAME ${name}
                   SRC ${arg_SOURCES} LINK_TO ${arg_LIBRARIES})
    target_compile_definitions(${name}_matlab PRIVATE ${index_form})
    ravelin_place_plugin(${name}_matlab ${name} ${RAVELIN_MATLAB_DIR})
  endif()

  if(RAVELIN_TESTS)
    add_library(${name}_host OBJECT ${arg_SOURCES})
    target_compile_definitions(${name}_host PRIVATE ${index_form})
    target_link_libraries(${name}_host PUBLIC mex_host ${arg_LIBRARIES})
  endif()
endfunction()

# Puts a loadable plug-in into `folder`, with its help file beside it.
function(ravelin_place_plugin target name folder)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${folder})
  configure_file(${name}.m ${folder}/${name}.m COPYONLY)
  # Only the linker learns that nothing but mexFunction is exported; this lets the compiler inline.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
endfunction()
