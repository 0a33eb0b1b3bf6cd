#!/usr/bin/env bash
# Installs what building and testing Hillwright needs on Debian, as root or with sudo.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          libqt6opengl6-dev libgl1-mesa-dri
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libspng-dev
          clang libclang-rt-14-dev xvfb xauth imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
