#!/bin/bash
# What the Linux test suite leaves untested: the suite built with gcc's
# coverage instrumentation (preset coverage, a debug build in
# build/coverage), run, and gcovr's report of the lines and branches of the
# library (src/, platform/dbfast/) and the tool (tools/) that no test ran.
# It reports and gates nothing: a failing test fails the leg, as in any leg
# that runs the suite, but no figure does. The report, under build/coverage/:
#   report.txt  per file, the lines and the branches covered, with the lines
#               not run and the lines of branches not taken
#   html/index.html  the same, with every source file annotated
#   coverage.json    gcovr's data, for other gcovr runs to read
# The leg prints the totals, of the library alone and with the tool.
# Branches are counted as gcovr can make sense of them for C++: those that
# no source line can take (the compiler's own) and those of exceptions
# thrown are left out. docs/coverage.md says which lines stay uncovered, and
# why.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

command -v gcovr >/dev/null 2>&1 || fyl_leg_unavailable coverage "gcovr is not installed"

cmake --preset coverage
cmake --build --preset coverage -j "$jobs"

# The counts of an earlier run would add up with this one's. The tests run
# side by side: the counters are updated atomically (the preset's
# -fprofile-update=atomic), and the runtime merges each program's counts into
# the data files under a lock as it exits.
out=build/coverage
find "$out" -name '*.gcda' -delete
status=0
ctest --preset coverage -j "$jobs" || status=$?

# gcov reads the data once, into coverage.json; the reports come from there.
# The compiler checks of the configure step are instrumented too, and have
# no data: not searched.
gcovr --root . --object-directory "$out" --exclude-directories '.*/CMakeFiles/[0-9.]+$' \
  --filter 'src/' --filter 'platform/dbfast/' --filter 'tools/' \
  --exclude '(.*/)?(tests|bench|fuzz|build)/' \
  --exclude-unreachable-branches --exclude-throw-branches -j "$jobs" \
  --json "$out/coverage.json"
report() { gcovr --root . --add-tracefile "$out/coverage.json" "$@"; }
rm -rf "$out/html" && mkdir -p "$out/html"
report --html-details "$out/html/index.html" --html-title "fyl: coverage of the Linux tests"
{
  echo "Lines (Missing: the lines no test ran)"
  report --txt
  echo
  echo "Branches (Missing: the lines with a branch no test took)"
  report --txt --branches
} > "$out/report.txt"

summary() {
  report "$@" --print-summary --txt /dev/null | sed -n 's/^\(lines\|branches\): /  \1 /p'
}
echo
echo "coverage of the library (src/, platform/dbfast/):"
summary --filter 'src/' --filter 'platform/dbfast/'
echo "with the tool (tools/):"
summary
echo "report: $out/report.txt, $out/html/index.html"
if ((status != 0)); then
  echo "coverage leg FAILED: tests failed in the coverage build" >&2
fi
exit "$status"
