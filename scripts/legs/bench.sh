#!/bin/bash
# The benchmarks' smoke run: builds the default preset with the benchmarks,
# runs the answers check (the library and both baselines must give the same
# answer for every key of every mix), then every benchmark once on tiny files.
# Timing is not judged here: scripts/bench.sh takes the figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

have_header() {
  echo "#include <$1>" | "${CXX:-c++}" -E -x c++ - >/dev/null 2>&1
}
have_header benchmark/benchmark.h || fyl_leg_unavailable bench "Google Benchmark is not installed"
have_header sqlite3.h || fyl_leg_unavailable bench "SQLite's header is not installed"

cmake --preset default -DFYL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset default -j "$jobs" --target fyl_bench dbfast_bench
bench=build/default/bench
"$bench/fyl_bench" --fyl_sizes=2000,5000 --fyl_check_only
"$bench/fyl_bench" --fyl_sizes=2000 --fyl_keys=500 --benchmark_min_time=0 \
  --benchmark_color=false
"$bench/dbfast_bench" --benchmark_min_time=0 --benchmark_color=false
