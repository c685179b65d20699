# Looks for every dependency and decides what this machine can build.

# Sets `switch` to whether all the variables after `what` are true, and reports it when not.
function(ravelin_decide switch what)
  set(${switch} TRUE PARENT_SCOPE)
  foreach(needed IN LISTS ARGN)
    if(NOT ${needed})
      string(REGEX REPLACE "_FOUND$" "" name ${needed})
      if(RAVELIN_REQUIRE_ALL)
        message(FATAL_ERROR "Cannot build ${what}: ${name} is missing. Try `make setup`.")
      endif()
      message(STATUS "Leaving out ${what}: ${name} is missing")
      set(${switch} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

find_package(Octave)
find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
find_package(GTest)
find_program(CLANG NAMES clang++ clang++-14)
find_program(LD64_LLD NAMES ld64.lld ld64.lld-14)
find_program(LLVM_OBJDUMP NAMES llvm-objdump llvm-objdump-14)

ravelin_decide(RAVELIN_TESTS "the tests" GTest_FOUND)
ravelin_decide(RAVELIN_OCTAVE "the plug-ins for Octave" Octave_FOUND)
ravelin_decide(RAVELIN_MACOS_BUNDLE "the macOS bundle of memstow" CLANG LD64_LLD LLVM_OBJDUMP)

# MATLAB cannot be installed from packages, so it is never required.
if(Matlab_FOUND)
  message(STATUS "Found MATLAB: ${Matlab_ROOT_DIR}")
else()
  message(STATUS "Leaving out the plug-ins for MATLAB: MATLAB is missing")
endif()
if(RAVELIN_OCTAVE OR Matlab_FOUND OR RAVELIN_TESTS)
  set(RAVELIN_PLUGINS TRUE)
endif()
