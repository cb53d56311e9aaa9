#!/bin/bash
# The whole test suite built and run with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan, in build/asan). A sanitizer report
# aborts the test it comes from, leaks included, so any finding fails the leg.
# The preset leaves out only UBSan's vptr check: the library is built without
# RTTI, so its objects have no type information for that check to compare.
# The install test is left out: the host it builds against the installed
# library is a project of its own, built without the sanitizers, and an
# uninstrumented program cannot load an instrumented library.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
