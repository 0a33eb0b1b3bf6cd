#!/usr/bin/env bash
# Installs what building and testing Hillwright needs on Debian, as root or with sudo.
# The Debian package is made with dpkg-dev's tools (dpkg-shlibdeps) and checked
# with desktop-file-utils and lintian.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          libqt6opengl6-dev libgl1-mesa-dri
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libspng-dev
          clang libclang-rt-14-dev clang-format-14 clang-tidy-15 xvfb xauth imagemagick
          dpkg-dev desktop-file-utils lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The Windows cross build and its test run under Wine: installed when they
# can be; tools/test.sh leaves that run out, and says so, when they are not.
# Qt for Windows is built from Debian's source (dpkg-dev unpacks it), libspng
# with zlib for Windows; a sans font for the dialog under Wine; unzip for the
# zip's test.
windows=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev libz-mingw-w64-dev fonts-wine unzip)
windows_missing=()
for p in "${windows[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || windows_missing+=("$p")
done
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
if [ ${#missing[@]} -gt 0 ] || [ ${#windows_missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
if [ ${#windows_missing[@]} -gt 0 ]; then
  echo "Installing for the Windows build: ${windows_missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${windows_missing[@]}" ||
    echo "Could not install ${windows_missing[*]}: the Windows build or its tests will be skipped"
fi
