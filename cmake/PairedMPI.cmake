# Finds an MPI library together with the launcher of the same implementation, and sets
# RAVELIN_MPIEXEC to the launcher's command up to the process count.
#
# Debian installs implementations side by side as mpiexec.mpich, mpiexec.openmpi and so on, and the
# plain names need not agree with each other: octave-dev, for one, hands them to an Open MPI that
# has no headers. Under the wrong launcher every process believes that it is alone, and says nothing.

set(MPI_CXX_SKIP_MPICXX TRUE)

# The wrapper that FindMPI would take. One that the user chose, by a variable or by a module that
# changes PATH, is left alone; one of Debian's plain names gives way to MPICH's.
set(wrapper ${MPI_CXX_COMPILER})
if(NOT wrapper)
  unset(wrapper)
  get_filename_component(launcher_folder "${MPIEXEC_EXECUTABLE}" DIRECTORY)
  find_program(wrapper mpicxx${MPI_EXECUTABLE_SUFFIX} NO_CACHE
               HINTS ${MPI_HOME} ENV MPI_HOME ${launcher_folder} PATH_SUFFIXES bin)
  if(EXISTS ${wrapper}.mpich)
    set(MPI_EXECUTABLE_SUFFIX .mpich)
    string(APPEND wrapper .mpich)
  endif()
endif()

# FindMPI would fail outright on a wrapper without headers, and keep that failure in the cache.
if(wrapper)
  set(probe ${PROJECT_BINARY_DIR}/CMakeFiles/includes_mpi.cpp)
  file(WRITE ${probe} "#include <mpi.h>\n")
  execute_process(COMMAND ${wrapper} -E ${probe} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    message(STATUS "Ignoring ${wrapper}, which cannot include mpi.h")
    unset(MPI_CXX_COMPILER CACHE)
    set(MPI_SKIP_COMPILER_WRAPPER TRUE)
  endif()
endif()

find_package(MPI COMPONENTS CXX)

if(MPI_FOUND)
  include(CheckCXXSymbolExists)
  include(CMakePushCheckState)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LIBRARIES MPI::MPI_CXX)
  set(CMAKE_REQUIRED_QUIET TRUE)
  check_cxx_symbol_exists(MPICH_VERSION mpi.h MPI_IS_MPICH)
  check_cxx_symbol_exists(OPEN_MPI mpi.h MPI_IS_OPEN_MPI)
  cmake_pop_check_state()

  set(launcher ${MPIEXEC_EXECUTABLE})
  if(MPI_IS_MPICH AND EXISTS ${launcher}.mpich)
    string(APPEND launcher .mpich)
  elseif(MPI_IS_OPEN_MPI AND EXISTS ${launcher}.openmpi)
    string(APPEND launcher .openmpi)
  endif()
  message(STATUS "MPI launcher: ${launcher}")
  set(RAVELIN_MPIEXEC ${launcher} ${MPIEXEC_PREFLAGS} ${MPIEXEC_NUMPROC_FLAG})
endif()
