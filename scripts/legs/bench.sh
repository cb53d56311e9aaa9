#!/bin/bash
# The benchmarks' smoke run: builds the default preset with the benchmarks,
# runs the answers check (the library and both baselines must give the same
# answer for every key of every mix), then every benchmark once on tiny files.
# Timing is not judged here: scripts/bench.sh takes the figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

have_header() {
  echo "#include <$1>" | "${CXX:-c++}" -E -x c++ - >/dev/null 2>&1
}
if ! have_header benchmark/benchmark.h; then
  echo "bench leg skipped: Google Benchmark is not installed (apt-get install libbenchmark-dev)"
  exit 0
fi
if ! have_header sqlite3.h; then
  echo "bench leg skipped: SQLite is not installed (apt-get install libsqlite3-dev)"
  exit 0
fi

cmake --preset default -DFYL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset default -j "$jobs" --target fyl_bench dbfast_bench
bench=build/default/bench
"$bench/fyl_bench" --fyl_sizes=2000,5000 --fyl_check_only
"$bench/fyl_bench" --fyl_sizes=2000 --fyl_keys=500 --benchmark_min_time=0 \
  --benchmark_color=false
"$bench/dbfast_bench" --benchmark_min_time=0 --benchmark_color=false
