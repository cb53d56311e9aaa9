#!/bin/bash
# Takes the benchmark figures: builds the default preset with the benchmarks,
# runs them on files of 10 000, 100 000 and 1 000 000 definitions (medians of
# the repetitions), and writes the summary with the machine it was taken on
# into bench/README.md, between its "figures" markers.
#
#   scripts/bench.sh [fyl_bench flags...]   e.g. --fyl_sizes=10000,100000
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

fyl_provide scripts/bench.sh bench

cmake --preset default -DFYL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset default -j "$jobs" --target fyl_bench
load_at_start=$(cut -d' ' -f1 /proc/loadavg)
summary=$(mktemp)
trap 'rm -f "$summary" "$summary.block" "$summary.readme"' EXIT
build/default/bench/fyl_bench --benchmark_repetitions=5 --benchmark_color=false \
  --fyl_table="$summary" "$@"

model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
hypervisor=$(lscpu | sed -n 's/^Hypervisor vendor: *//p' | head -1)
[[ -n $hypervisor ]] && model="$model ($hypervisor guest)"
caches=$(lscpu | sed -n 's/^L2 cache: *//p;s/^L3 cache: *//p' | paste -sd' ' | sed 's/^/L2 /;s/) /), L3 /')
load=$load_at_start
cores=$(nproc)
memory=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
compiler=$(c++ --version | head -1)
{
  echo "<!-- figures:begin (written by scripts/bench.sh) -->"
  echo
  echo "Taken on $(date -u +%Y-%m-%d): ${model}, ${cores} cores, ${caches}, ${memory};"
  echo "${compiler}; Release build; medians of 5 repetitions; load average ${load} when the"
  echo "run started (other work on the machine makes the absolute figures noisy; the ratios"
  echo "come from one run, where every store ran under the same conditions)."
  echo
  cat "$summary"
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
rm -f "$summary.block"
echo "bench/README.md: figures updated"
