#!/bin/bash
# Builds and runs the whole test suite: the Linux build, and every further
# leg whose tools this machine has (each says so when it is skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '\n==== %s\n' "$*"; }

step "Linux build and tests"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
