#!/bin/bash
# Builds the fyl tool (build/default/tools/fyl) and looks up a few names in
# the shipped example, the way a host would. Installs what the build needs
# that the machine lacks (as root), or prints the command to run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

fyl_provide scripts/example.sh example
# The tool needs no GoogleTest; a machine without it gets a build without the
# tests. The default preset turns them on again for scripts/test.sh.
tests=OFF
[[ -z $(fyl_missing_debian libgtest-dev 2>/dev/null) ]] && tests=ON
cmake --preset default -DFYL_BUILD_TESTS=$tests >/dev/null
cmake --build --preset default -j "${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target fyl_tool \
  >/dev/null
set -x
./build/default/tools/fyl lookup --filter PLANT examples/plant.fyl \
  Line1.Boiler.Temp Line2.Boiler.Temp#raw Line1.Pump.Flow Status.Alarm
