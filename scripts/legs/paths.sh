#!/bin/bash
# The Linux build and its tests from a copy of the tree in a folder whose
# path holds a blank and a non-ASCII letter, as a clone in "~/My Projects"
# would: a path that reaches a shell unquoted, or is cut at a blank, fails
# here. The copy is build/path test ü/fyl, the npm tools are the tree's own
# (build/npm, linked into the copy), and its build folder is the copy's
# build/default.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}
copy="$root/build/path test ü/fyl"

mkdir -p "$copy/build"
# The tree afresh, but for the copy's own build folder.
find "$copy" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
if [[ -d $root/build/npm ]]; then
  ln -sfn "$root/build/npm" "$copy/build/npm"
fi
cd "$copy"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
