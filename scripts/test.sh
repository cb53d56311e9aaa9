#!/bin/bash
# Builds and runs the whole test suite: the Linux build, then every further
# leg under scripts/legs/ (the Linux tests from an awkward path, coverage
# report, sanitizers, valgrind, fuzzing, benchmarks smoke run, the Windows
# builds under Wine, the release packages where a user would unpack them,
# which needs root). First installs what the legs need that
# the machine lacks (as root; otherwise prints the command and stops). Every
# leg runs; a leg whose tools cannot be had fails the run, as any failure
# does. To leave legs out, name them:
#
#   FYL_SKIP_LEGS=windows,fuzz scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
export FYL_JOBS=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

step() { printf '\n==== %s\n' "$*"; }

fyl_check_skips
legs=() skipped=()
for leg in "${FYL_LEGS[@]}"; do
  if fyl_skipped "$leg"; then skipped+=("$leg"); else legs+=("$leg"); fi
done
left_out() {
  ((${#skipped[@]})) || return 0
  printf '\n!!!! NOT RUN, as FYL_SKIP_LEGS asks: %s\n' "${skipped[*]}"
}
left_out
fyl_provide scripts/test.sh "${legs[@]}"

for leg in "${legs[@]}"; do
  start=$SECONDS
  if [[ $leg == linux ]]; then
    step "Linux build and tests"
    cmake --preset default
    cmake --build --preset default -j "$FYL_JOBS"
    ctest --preset default -j "$FYL_JOBS"
  else
    step "$leg"
    "scripts/legs/$leg.sh"
  fi
  echo "$leg leg: $((SECONDS - start)) s"
done
if ((${#skipped[@]})); then
  step "passed: ${legs[*]}"
  left_out
else
  step "all legs passed"
fi
