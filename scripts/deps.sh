#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where missing.
set -euo pipefail
# openssh-server and sshfs: the fault-log tests over shared mounts. The X
# server, window manager, VNC server and X tools run the station without a
# display (scripts/xsession.sh) and the window tests on a real X server.
packages=(cmake ninja-build g++ clang pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
          openssh-server sshfs xvfb openbox x11vnc xdotool x11-utils)
missing=()
# clang's libFuzzer and sanitizer runtimes (the fuzz preset), only recommended by clang.
packages+=(libclang-rt-dev)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "(not root: using sudo)"
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
