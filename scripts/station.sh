#!/usr/bin/env bash
# Sets everything up, builds, and runs the station from its build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
# The program, its modules and the station's settings; not the tests.
cmake --build --preset default --target winvardo_station
bin=build/default/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: the station runs on Qt's VNC platform."
  echo "Connect a VNC viewer to localhost:5900 to see it."
  export QT_QPA_PLATFORM="vnc:size=1280x800:addr=127.0.0.1"
fi
exec "$bin/winvardo" "$@"
