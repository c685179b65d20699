#!/bin/sh
# Runs the launcher command that it is given and judges the result, as in
#   examples/example_ravelin_mpi.sh mpiexec.mpich -n 2 build/bin/ravelin_mpi_small
set -eu

echo "== ravelin_mpi: $*"
output=$("$@")
printf '%s\n' "$output" | awk '
  { print }
  /^n_0 / { jobs++ }
  /^re = / { re = $3 }
  END {
    right = jobs == 1 && re ~ /^[0-9]/ && re + 0 <= 0.001
    print (right ? "RIGHT:" : "WRONG: it is not true that"),
          "the processes, as one job, came within 0.1% of the known minimiser.\n"
    exit !right
  }'
