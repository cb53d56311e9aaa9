#!/bin/bash
# Builds the libFuzzer targets (preset fuzz, build/fuzz: clang with ASan and
# UBSan) and runs each for a bounded time from its seed corpus under fuzz/,
# with its dictionary. A crash, a sanitizer report, a leak, a hang, a
# disagreement or a broken promise stops the fuzzer and fails the leg; the
# report and the reproducer's bytes are printed here, and the reproducer is
# kept under build/fuzz/artifacts.
#
#   FYL_FUZZ_SECONDS   time per fuzzer (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
root=$PWD
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}
seconds=${FYL_FUZZ_SECONDS:-60}

# clang++, or a versioned one such as Debian's clang++-14.
suffix=none
for candidate in "" -19 -18 -17 -16 -15 -14; do
  if command -v "clang++$candidate" >/dev/null 2>&1 &&
     command -v "clang$candidate" >/dev/null 2>&1; then
    suffix=$candidate
    break
  fi
done
[[ $suffix != none ]] || fyl_leg_unavailable fuzz "clang++ not found"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$work/probe.cc"
if ! "clang++$suffix" -fsanitize=fuzzer,address,undefined "$work/probe.cc" -o "$work/probe" \
    > "$work/probe.log" 2>&1; then
  sed 's/^/  /' "$work/probe.log" | head -5
  fyl_leg_unavailable fuzz "clang++$suffix cannot link libFuzzer with the sanitizers" \
    "(libclang-rt missing?)"
fi

cmake --preset fuzz -DCMAKE_C_COMPILER="clang$suffix" -DCMAKE_CXX_COMPILER="clang++$suffix"
cmake --build --preset fuzz -j "$jobs"

show_bytes() {
  if command -v xxd >/dev/null 2>&1; then xxd -g1 "$1"; else od -A x -t x1z -v "$1"; fi
}

# name max_len
# load_fuzz, check_fuzz and lsp_fuzz decode a run-length token
# (fuzz/run_length.h), so that a few bytes of input make lines longer than
# a read block.
fuzzers=("load_fuzz 8192" "scan_fuzz 2100" "fmt_fuzz 4200" "check_fuzz 8192"
  "lsp_fuzz 16384")
failed=0
for entry in "${fuzzers[@]}"; do
  read -r name max_len <<< "$entry"
  seeds=$root/fuzz/corpus/${name%_fuzz}
  corpus=$work/corpus-$name
  artifacts=$work/artifacts-$name
  tmp=$work/tmp-$name run=$work/run-$name
  mkdir -p "$corpus" "$artifacts" "$tmp" "$run"
  log=$work/$name.log
  status=0
  # The fuzzer writes new inputs into the scratch corpus, never into the
  # seeds. It runs in a directory of its own, where libFuzzer puts what it
  # writes by default (the logs of -jobs, fuzz-N.log), and keeps its scratch
  # files under $TMPDIR. Paths are absolute: load_fuzz, check_fuzz and
  # lsp_fuzz change their working directory.
  (cd "$run" && TMPDIR=$tmp exec "$root/build/fuzz/fuzz/$name" \
    -seed=1 -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/fuzz/${name%_fuzz}.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "$seeds") > "$log" 2>&1 || status=$?
  summary=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  left=$(find "$tmp" -mindepth 1 -print -quit)
  if ((status == 0)) && [[ -z $(find "$artifacts" -mindepth 1 -print -quit) ]] &&
    [[ -z $left ]]; then
    echo "fuzz: $name clean for ${seconds} s: $summary"
    continue
  fi
  failed=1
  printf '\n==== %s failed (exit %d); the end of its log:\n' "$name" "$status"
  tail -n 80 "$log"
  if ((status == 0)) && [[ -n $left ]]; then
    echo "$name ended but left its scratch files behind:"
    find "$tmp" -mindepth 1 | sed 's/^/  /'
  fi
  mkdir -p "$root/build/fuzz/artifacts"
  for artifact in "$artifacts"/*; do
    [[ -e $artifact ]] || continue
    cp "$artifact" "$root/build/fuzz/artifacts/"
    printf '\n==== reproducer %s (kept in build/fuzz/artifacts/%s), %d bytes:\n' \
      "$(basename "$artifact")" "$(basename "$artifact")" "$(stat -c %s "$artifact")"
    show_bytes "$artifact"
    echo "rerun: $root/build/fuzz/fuzz/$name $root/build/fuzz/artifacts/$(basename "$artifact")"
  done
done
if ((failed)); then
  echo "fuzz: a fuzzer failed" >&2
  exit 1
fi
