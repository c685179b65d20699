# Finds an MPI library together with the launcher of the same implementation, and sets
# RAVELIN_MPIEXEC to the launcher's command up to the process count.
#
# Debian installs implementations side by side as mpiexec.mpich, mpiexec.openmpi and so on, and the
# plain names need not agree with each other: octave-dev, for one, hands them to an Open MPI that
# has no headers. Under the wrong launcher every process believes that it is alone, and says nothing.

set(MPI_CXX_SKIP_MPICXX TRUE)
if(MPIEXEC_EXECUTABLE)
  set(launcher_given TRUE)
endif()

# An MPI that the user chose, by a variable or by a module that changes PATH, is left alone.
if(NOT (launcher_given OR MPI_CXX_COMPILER OR MPI_EXECUTABLE_SUFFIX OR MPI_HOME
        OR DEFINED ENV{MPI_HOME}))
  find_program(default_wrapper mpicxx NO_CACHE)
  if(EXISTS ${default_wrapper}.mpich)
    set(MPI_EXECUTABLE_SUFFIX .mpich)
  endif()
endif()

find_package(MPI COMPONENTS CXX)

if(MPI_FOUND AND NOT launcher_given)
  include(CheckCXXSymbolExists)
  include(CMakePushCheckState)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LIBRARIES MPI::MPI_CXX)
  set(CMAKE_REQUIRED_QUIET TRUE)
  check_cxx_symbol_exists(MPICH_VERSION mpi.h MPI_IS_MPICH)
  check_cxx_symbol_exists(OPEN_MPI mpi.h MPI_IS_OPEN_MPI)
  cmake_pop_check_state()

  if(MPI_IS_MPICH AND EXISTS ${MPIEXEC_EXECUTABLE}.mpich)
    set_property(CACHE MPIEXEC_EXECUTABLE PROPERTY VALUE ${MPIEXEC_EXECUTABLE}.mpich)
  elseif(MPI_IS_OPEN_MPI AND EXISTS ${MPIEXEC_EXECUTABLE}.openmpi)
    set_property(CACHE MPIEXEC_EXECUTABLE PROPERTY VALUE ${MPIEXEC_EXECUTABLE}.openmpi)
  endif()
endif()

if(MPI_FOUND)
  message(STATUS "MPI launcher: ${MPIEXEC_EXECUTABLE}")
  set(RAVELIN_MPIEXEC ${MPIEXEC_EXECUTABLE} ${MPIEXEC_PREFLAGS} ${MPIEXEC_NUMPROC_FLAG})
endif()
