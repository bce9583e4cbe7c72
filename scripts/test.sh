#!/usr/bin/env bash
# Sets everything up, builds both presets and runs every test: one test per
# process, then each test program whole.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
status=0
for preset in default asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" || status=1
  # Each test program once more as a whole, all its tests in one process.
  ctest --preset "$preset-whole" || status=1
done
# The fuzz targets (clang's libFuzzer), each run a few seconds on its saved
# corpus so that none of them rots.
echo "== fuzz =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz || status=1
exit $status
