#!/usr/bin/env bash
# Runs a command on a display of its own: a virtual X server (Xvfb) that takes
# no network connections, with a window manager (--wm, openbox) and a VNC
# server that listens on localhost only (--vnc PORT, x11vnc; PORT 0 picks a
# free one, told in VARDO_VNC_PORT). Everything started here stops when the
# command ends, or after --limit SECONDS.
#
#   scripts/xsession.sh [--wm] [--vnc PORT] [--limit SECONDS] [--size WxH] -- command [args]
#
# Exits 77 when a program it needs is not installed (scripts/deps.sh installs
# them), with a line that says which.
set -euo pipefail

wm=0 vnc_port="" limit=0 size=1280x800
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=1 ;;
    --vnc) vnc_port="$2"; shift ;;
    --limit) limit="$2"; shift ;;
    --size) size="$2"; shift ;;
    --) shift; break ;;
    *) echo "xsession.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "usage: xsession.sh [--wm] [--vnc PORT] [--limit S] [--size WxH] -- command" >&2; exit 2; }

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "xsession.sh: $1 is not installed (package $2; scripts/deps.sh installs it)" >&2
  exit 77
}
need Xvfb xvfb
need xprop x11-utils
[ "$wm" = 1 ] && need openbox openbox
[ -n "$vnc_port" ] && need x11vnc x11vnc

work=$(mktemp -d "${TMPDIR:-/tmp}/vardo-x.XXXXXX")
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM HUP

# With a limit, everything is run under `timeout`, so nothing outlives it even
# when this script is killed. (Started directly, not through a function: the
# pid kept must be the process itself, which passes a kill on.)
limited=()
[ "$limit" -gt 0 ] && limited=(timeout "$limit")

# The server writes its display number once it accepts clients.
"${limited[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "xsession.sh: the X server did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

if [ "$wm" = 1 ]; then
  "${limited[@]}" openbox --sm-disable >"$work/wm.log" 2>&1 &
  pids+=($!)
  # Running once it has claimed the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "xsession.sh: the window manager did not start:" >&2
    cat "$work/wm.log" >&2
    exit 1
  fi
fi

if [ -n "$vnc_port" ]; then
  if [ "$vnc_port" = 0 ]; then port_args=(-autoport 5950); else port_args=(-rfbport "$vnc_port"); fi
  # -localhost: bound to 127.0.0.1 only; nothing on the network reaches it.
  "${limited[@]}" x11vnc -display "$DISPLAY" -localhost "${port_args[@]}" -forever -shared -nopw -noxdamage \
    -quiet >"$work/vnc.out" 2>"$work/vnc.log" &
  pids+=($!)
  for _ in $(seq 200); do
    grep -q '^PORT=' "$work/vnc.out" 2>/dev/null && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -q '^PORT=' "$work/vnc.out" 2>/dev/null; then
    echo "xsession.sh: the VNC server did not start:" >&2
    cat "$work/vnc.log" >&2
    exit 1
  fi
  VARDO_VNC_PORT=$(sed -n 's/^PORT=//p' "$work/vnc.out" | head -1)
  export VARDO_VNC_PORT
fi

# In the background, so that a signal to this script ends the command too.
"${limited[@]}" "$@" &
pids+=($!)
status=0
wait "${pids[-1]}" || status=$?
exit $status
