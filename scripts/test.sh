#!/bin/bash
# Builds and runs the whole test suite: the Linux build, then every further
# leg under scripts/legs/ (sanitizers, valgrind, fuzzing, benchmarks smoke
# run, the Windows builds under Wine). A leg whose tools this machine lacks
# says so and is skipped; any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export FYL_JOBS=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

step() { printf '\n==== %s\n' "$*"; }

start=$SECONDS
step "Linux build and tests"
cmake --preset default
cmake --build --preset default -j "$FYL_JOBS"
ctest --preset default -j "$FYL_JOBS"
echo "Linux leg: $((SECONDS - start)) s"

for leg in sanitizers valgrind fuzz bench windows; do
  script=scripts/legs/$leg.sh
  [[ -x $script ]] || continue
  start=$SECONDS
  step "$leg"
  "$script"
  echo "$leg leg: $((SECONDS - start)) s"
done
step "all legs passed"
