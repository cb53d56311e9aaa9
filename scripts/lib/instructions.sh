# shellcheck shell=bash
# Instruction counts of the benchmarks, taken under valgrind's callgrind.
# Sourced by scripts/bench.sh and scripts/legs/bench.sh.

# fyl_count_instructions FYL_BENCH OUT [fyl_bench flags...]: runs FYL_BENCH's
# counting run (--fyl_count) under callgrind, which writes the counts of
# every counted stretch into OUT for `fyl_bench --fyl_instructions=OUT`.
# valgrind's own report goes to OUT.log, shown when the run fails.
fyl_count_instructions() {
  local bench=$1 out=$2
  shift 2
  if ! valgrind --tool=callgrind --combine-dumps=yes --callgrind-out-file="$out" \
    "$bench" --fyl_count "$@" >"$out.log" 2>&1; then
    cat "$out.log" >&2
    echo "the counting run under callgrind failed" >&2
    return 1
  fi
}
