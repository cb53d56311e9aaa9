#!/bin/sh
# Builds the fyl tool if needed and looks up a few names in the shipped
# example, the way a host would.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target fyl_tool >/dev/null
set -x
./build/default/tools/fyl lookup --filter PLANT examples/plant.fyl \
  Line1.Boiler.Temp Line2.Boiler.Temp#raw Line1.Pump.Flow Status.Alarm
