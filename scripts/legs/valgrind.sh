#!/bin/bash
# Every test executable of the Linux default build (build/default), and the
# fyl tool's lookup, check and fmt on the shipped example, once under
# valgrind's memcheck: any memory error, and any definitely or indirectly lost
# block, fails the leg. The executables run side by side, each within 20
# minutes; each one's report is printed when it fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

command -v valgrind >/dev/null 2>&1 || fyl_leg_unavailable valgrind "valgrind is not installed"

cmake --preset default
cmake --build --preset default -j "$jobs"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export FYL_TEST_FIXTURES=$PWD/tests/fixtures

mapfile -t programs < <(find build/default/tests -maxdepth 1 -type f -executable -name '*_test' | sort)
if ((${#programs[@]} == 0)); then
  echo "valgrind: no test executables in build/default/tests" >&2
  exit 1
fi

# One program per line: the executable and its arguments.
{
  printf '%s\n' "${programs[@]}"
  echo "build/default/tools/fyl lookup examples/plant.fyl Line1.Boiler.Temp Pump.Flow#raw"
  echo "build/default/tools/fyl check --werror examples/plant.fyl"
  echo "build/default/tools/fyl fmt --check examples/plant.fyl examples/common.fyl"
} > "$logs/programs"

run_one() {
  local line=$1 logs=$2
  local name words
  # The program, and the tool's command: fyl-lookup, fyl-check, ...
  read -ra words <<< "$line"
  name=$(basename "${words[0]}")${words[1]:+-${words[1]}}
  # shellcheck disable=SC2086 # the line holds the program and its arguments
  if timeout --kill-after=30 1200 valgrind -q --error-exitcode=1 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
      $line > "$logs/$name.log" 2>&1; then
    echo "valgrind: $name clean"
  else
    echo "valgrind: $name FAILED"
    touch "$logs/$name.failed"
  fi
}
export -f run_one
# shellcheck disable=SC2016 # $1 and $2 are expanded by the inner shell
xargs -d '\n' -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs" < "$logs/programs"

failed=0
for marker in "$logs"/*.failed; do
  [[ -e $marker ]] || continue
  failed=1
  log=${marker%.failed}.log
  printf '\n==== valgrind report of %s\n' "$(basename "${log%.log}")"
  cat "$log"
done
if ((failed)); then
  echo "valgrind: errors or leaks found" >&2
  exit 1
fi
echo "valgrind: $(wc -l < "$logs/programs") programs, no errors, no leaks"
