#!/bin/bash
# Takes the benchmark figures: builds the default preset with the benchmarks,
# counts instructions under callgrind on the file of 10 000 definitions, runs
# the timed benchmarks on files of 10 000, 100 000 and 1 000 000 definitions
# (medians of the repetitions), and writes the summary with the machine it
# was taken on into bench/README.md, between its "figures" markers.
#
#   scripts/bench.sh [fyl_bench flags...]   e.g. --fyl_sizes=10000,100000
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/instructions.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Nine repetitions of 0.2 s each, interleaved in a random order with those of
# every other benchmark, so that a spell of other work on the machine falls
# on all the stores alike rather than on whichever ran then.
repetitions=9
# The timed run is pinned to two cores, the same for every store, so that
# the scheduler's moves between cores and other work on the machine fall on
# all of them alike: FYL_BENCH_CORES (a taskset list) chooses them.
pinned=${FYL_BENCH_CORES:-2,3}

fyl_provide scripts/bench.sh bench

cmake --preset default -DFYL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset default -j "$jobs" --target fyl_bench fyl_check_bench lsp_bench
bench=build/default/bench/fyl_bench
summary=$(mktemp)
counts=$(mktemp)
checks=$(mktemp)
trap 'rm -f "$summary" "$summary.block" "$summary.readme" "$counts" "$counts.log" "$checks"' EXIT

echo "scripts/bench.sh: counting instructions under callgrind (10 000 definitions)"
fyl_count_instructions "$bench" "$counts" --fyl_sizes=10000

load_at_start=$(cut -d' ' -f1 /proc/loadavg)
# fyl_bench ends in 3 when a target against baseline 3 misses (its figures
# are written all the same); told at the end.
bench_status=0
taskset -c "$pinned" "$bench" --benchmark_repetitions=$repetitions --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true --benchmark_color=false \
  --fyl_table="$summary" --fyl_instructions="$counts" "$@" || bench_status=$?
if [[ $bench_status != 0 && $bench_status != 3 ]]; then
  echo "scripts/bench.sh: fyl_bench failed ($bench_status)" >&2
  exit 1
fi

# fyl check against the library's own load: 1 000 000 lines clean, and
# 100 000 lines with 1 400 unknown names against the clean check of as many.
echo "scripts/bench.sh: fyl check beside the library's load (fyl_check_bench)"
build/default/bench/fyl_check_bench --fyl_table="$checks"

# The language server beside fyl check on a plant file of 100 000 lines;
# its table goes under the library's. A missed target is told at the end.
lsp_missed=0
build/default/bench/lsp_bench --lines=100000 --runs=3 --table="$summary" || lsp_missed=1

model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
hypervisor=$(lscpu | sed -n 's/^Hypervisor vendor: *//p' | head -1)
[[ -n $hypervisor ]] && model="$model ($hypervisor guest)"
caches=$(lscpu | sed -n 's/^L2 cache: *//p;s/^L3 cache: *//p' | paste -sd' ' | sed 's/^/L2 /;s/) /), L3 /')
cores=$(nproc)
memory=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
compiler=$(c++ --version | head -1)
huge=$(sed -n 's/.*\[\(.*\)\].*/\1/p' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || true)
{
  echo "<!-- figures:begin (written by scripts/bench.sh) -->"
  echo
  echo "Taken on $(date -u +%Y-%m-%d): ${model}, ${cores} cores, ${caches}, ${memory},"
  echo "transparent huge pages \"${huge:-unknown}\"; ${compiler}; $(valgrind --version);"
  echo "Release build; the timed run pinned to cores ${pinned} (taskset); medians of ${repetitions}"
  echo "repetitions, interleaved; load average ${load_at_start}"
  echo "when the timed run started (other work on the machine makes the absolute figures"
  echo "noisy; the ratios come from one run, where every store ran under the same"
  echo "conditions)."
  echo
  cat "$summary"
  echo
  cat "$checks"
  echo
  echo "<!-- figures:end -->"
} >"$summary.block"
grep -q '<!-- figures:begin' bench/README.md || { echo "bench/README.md has no figures markers" >&2; exit 1; }
awk -v block="$summary.block" '
  BEGIN { while ((getline line < block) > 0) text = text line "\n" }
  /<!-- figures:begin/ { printf "%s", text; skip = 1; next }
  /<!-- figures:end -->/ { skip = 0; next }
  !skip { print }
' bench/README.md >"$summary.readme"
mv "$summary.readme" bench/README.md
echo "bench/README.md: figures updated"
failed=0
if [[ $lsp_missed == 1 ]]; then echo "scripts/bench.sh: a target of fyl lsp misses (bench/README.md)" >&2; failed=1; fi
if [[ $bench_status == 3 ]]; then
  echo "scripts/bench.sh: a target against baseline 3 misses (bench/README.md, in bold)" >&2
  failed=1
fi
exit $failed
