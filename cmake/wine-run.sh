#!/bin/bash
# Runs a Windows program under Wine: the CMAKE_CROSSCOMPILING_EMULATOR of the
# Windows toolchains, through which ctest lists and runs every test.
#
#   wine-run.sh PROGRAM.exe ARGS...
#   wine-run.sh --init      (only sets up the prefix and its server)
#
# The Wine prefix is $WINEPREFIX when set (scripts/legs/windows.sh makes a
# fresh one per run), else one of this user's under the temporary directory;
# whichever run finds it missing creates it. WINEDEBUG defaults to silence.
# The program runs without address randomisation (see below). Carriage
# returns are dropped from its standard output: the C runtime ends text-mode
# lines in CRLF, and what reads the output (gtest's test listing, ctest's pass
# patterns) expects lines.
set -euo pipefail

export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/fyl-wine-$(id -u)}

if command -v wine64 >/dev/null; then
  wine=wine64
elif [[ -x /usr/lib/wine/wine64 ]]; then
  wine=/usr/lib/wine/wine64  # Debian keeps it off PATH
elif command -v wine >/dev/null; then
  wine=wine
else
  echo "wine-run.sh: no wine64 or wine found" >&2
  exit 127
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# The prefix's server, and the few Windows processes Wine starts with it,
# outlive the program. Started by the program, they would inherit its output
# and hold it open, so that whoever reads it (ctest, gtest's test listing)
# would wait for them to go. So the server is started here, away from any
# output, and kept 10 s after the last program ends; a second start fails
# while one runs. The lock makes tests started in parallel wait for the first
# to set things up; nothing started under it may keep its descriptor (9>&-),
# or the lock would last as long as the server.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
detached() { "$@" </dev/null >/dev/null 2>&1 9>&-; }
if [[ ! -e $WINEPREFIX/.fyl-ready ]]; then
  detached "$wineserver" -p10 || true
  detached "$wine" wineboot.exe -i
  touch "$WINEPREFIX/.fyl-ready"
elif detached "$wineserver" -p10; then
  detached "$wine" wineboot.exe || true
fi
exec 9>&-

[[ ${1-} == --init ]] && exit 0
# With address space layout randomisation, now and then something lands where
# Wine must put the shared user data ("wine: failed to map the shared user
# data: c0000018") and the program never starts: about once in 500 starts
# with many tests at once. Without randomisation the address is always free;
# the personality passes to the processes the program starts.
norandom=()
setarch --help >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null &&
  norandom=(setarch "$(uname -m)" -R)
"${norandom[@]}" "$wine" "$@" | tr -d '\r'
