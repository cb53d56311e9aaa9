#!/bin/bash
# The benchmarks' smoke run: builds the default preset with the benchmarks,
# runs the answers check (the library and the three baselines must give the
# same answer for every key of every mix), the instruction counting under
# callgrind on a small file, then every benchmark once on tiny files with
# those counts in the summary, and fyl check beside the library's load once
# on small plant files. Timing is not judged here: scripts/bench.sh
# takes the figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
source scripts/lib/instructions.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

have_header() {
  echo "#include <$1>" | "${CXX:-c++}" -E -x c++ - >/dev/null 2>&1
}
have_header benchmark/benchmark.h || fyl_leg_unavailable bench "Google Benchmark is not installed"
have_header sqlite3.h || fyl_leg_unavailable bench "SQLite's header is not installed"
have_header absl/container/flat_hash_map.h ||
  fyl_leg_unavailable bench "Abseil (libabsl-dev) is not installed"
have_header valgrind/callgrind.h || fyl_leg_unavailable bench "valgrind is not installed"

cmake --preset default -DFYL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset default -j "$jobs" --target fyl_bench dbfast_bench fyl_check_bench
bench=build/default/bench
counts=$(mktemp)
trap 'rm -f "$counts" "$counts.log"' EXIT
"$bench/fyl_bench" --fyl_sizes=2000,5000 --fyl_check_only
fyl_count_instructions "$bench/fyl_bench" "$counts" --fyl_sizes=2000 --fyl_keys=500
"$bench/fyl_bench" --fyl_sizes=2000 --fyl_keys=500 --fyl_instructions="$counts" \
  --benchmark_min_time=0 --benchmark_color=false
"$bench/dbfast_bench" --benchmark_min_time=0 --benchmark_color=false
"$bench/fyl_check_bench" --fyl_lines=20000 --fyl_unknown_lines=10000 --fyl_unknown=140 \
  --fyl_repetitions=1
