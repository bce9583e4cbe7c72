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
  # A screen of its own, shown to VNC viewers on this machine only.
  port=${VARDO_VNC_PORT:-5900}
  echo "No display found: the station runs on a virtual screen."
  echo "Connect a VNC viewer on this machine to localhost:$port (no password; nothing else can reach it)."
  exec scripts/xsession.sh --wm --vnc "$port" -- "$bin/winvardo" "$@"
fi
exec "$bin/winvardo" "$@"
