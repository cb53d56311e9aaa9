#!/bin/bash
# The two Windows builds, each built and run under Wine (scripts/test.sh
# installs their tools):
#
#   msvc-abi  fyl.dll and dbfast.dll as shipped, in the Microsoft C++ ABI:
#             clang-14 and lld-link-14 against Wine's C runtime (libwine-dev);
#             their export and import tables, version resources, PDBs and
#             load configuration, the stack cookie at work, and the ABI host
#             test, loading the DLL and linked through fyl.lib.
#   mingw     the libraries, the fyl tool and the whole test suite, built with
#             MinGW-w64 g++ (POSIX threads flavour). Its tests run twice
#             (ctest --repeat until-fail:2): a test that depends on what an
#             earlier run left behind fails the second time.
#
# Missing tools fail the leg, naming what is missing, unless FYL_SKIP_LEGS
# names it. Both builds share one fresh Wine prefix in a temporary
# directory, set up once before the first test and removed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

wine_include=/usr/include/wine/wine
wine_libs=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

# Prints what of the named tools and files is missing.
missing() {
  local item
  for item in "$@"; do
    if [[ $item == /* ]]; then
      [[ -e $item ]] || printf ' %s' "$item"
    else
      command -v "$item" >/dev/null || printf ' %s' "$item"
    fi
  done
}

# Wall time in microseconds, and the seconds since such a time.
now() { echo "${EPOCHREALTIME/[.,]/}"; }
since() {
  local d=$(($(now) - $1))
  printf '%d.%02d' $((d / 1000000)) $((d / 10000 % 100))
}

if ! command -v wine64 >/dev/null && [[ ! -x /usr/lib/wine/wine64 ]] &&
  ! command -v wine >/dev/null; then
  fyl_leg_unavailable windows "no wine64 or wine to run the tests with"
fi

prefix_ready=
prepare_wine() {
  [[ -n $prefix_ready ]] && return
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/fyl-wine.XXXXXX")
  export WINEPREFIX WINEDEBUG=-all
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"' EXIT
  local start
  start=$(now)
  cmake/wine-run.sh --init
  echo "Wine prefix $WINEPREFIX set up in $(since "$start") s"
  prefix_ready=yes
}

# leg NAME TOOLS... [-- CTEST_ARGS...]: configures, builds and tests preset
# NAME.
leg() {
  local name=$1 tools=() lacking start
  shift
  while (($#)) && [[ $1 != -- ]]; do
    tools+=("$1")
    shift
  done
  (($#)) && shift
  lacking=$(missing "${tools[@]}")
  [[ -z $lacking ]] || fyl_leg_unavailable windows "the $name build lacks$lacking"
  printf '\n---- windows %s\n' "$name"
  start=$(now)
  cmake --preset "$name"
  cmake --build --preset "$name" -j "$jobs"
  local built
  built=$(since "$start")
  prepare_wine
  start=$(now)
  ctest --preset "$name" -j "$jobs" "$@"
  echo "windows $name leg: configure and build $built s, tests $(since "$start") s"
}

leg msvc-abi clang-14 clang++-14 lld-link-14 llvm-ar-14 llvm-ranlib-14 llvm-rc-14 \
  llvm-readobj-14 "$wine_include/msvcrt/stdio.h" "$wine_include/windows/windows.h" \
  "$wine_libs/libucrtbase.a" "$wine_libs/libkernel32.a"
leg mingw x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix \
  /usr/src/googletest/CMakeLists.txt -- --repeat until-fail:2
