#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (mingw-w64, posix threads) from Debian's own
# source of the host's Qt, and libspng with it, into a cache outside the clone:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/hillwright/qt-<version>-mingw-<hash>
# where <hash> is taken from everything that decides how Qt is built (the
# configure line and the toolchain); libspng, built in seconds, has a stamp of
# its own there, so a change to it never costs a Qt build. A finished cache is
# used as it is; the build folder is removed after the install. Prints the
# cache's path last, on standard output; everything else goes to standard
# error. With --cached-only it builds no Qt: without one, no path (exit
# status 3).
#
# The source comes through apt with a list, lists and cache of its own (the
# machine's deb lines with deb-src in front), checked against the archive's
# signed index like any package; the system's apt configuration is untouched.
set -euo pipefail
# All in one block, read whole before it runs: a change to this file while it
# builds (a pull) does not reach the run.
{
cached_only=false
if [ "${1:-}" = --cached-only ]; then cached_only=true; fi

say() { echo "windows-qt: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

triple=x86_64-w64-mingw32
for tool in $triple-gcc-posix $triple-g++-posix $triple-windres $triple-ar cmake ninja dpkg-source; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup.sh installs it)"
done
[ -f /usr/$triple/lib/libz.a ] || fail "no zlib for Windows in /usr/$triple (libz-mingw-w64-dev)"

# The cross build runs the host's Qt tools (moc, rcc, uic), so it builds the
# same version from the same Debian source.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
  fail "qt6-base-dev is not installed"
qt_version=${host_version%%+*}
qt_version=${qt_version%%-*}

# Everything below that decides how Qt is built; its hash names the cache.
toolchain="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
"
# Debian's repack leaves out src/3rdparty/wintab (hence no tablet events).
# zlib is Qt's own copy, whatever the sysroot holds, so Qt needs no zlib1.dll.
qt_configure=(-release -shared -xplatform win32-g++ -qt-host-path /usr -opengl desktop
              -nomake examples -nomake tests -no-dbus -no-icu -qt-zlib
              -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
              -no-feature-printsupport -no-feature-tabletevent)
qt_cmake=(-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
# libspng as a static library (one C file) with zlib's objects in it, so that
# the programs need no further DLL for PNG.
spng_cflags=(-O2 -DSPNG_STATIC)
spng_pc="prefix=\${pcfiledir}/../..
Name: spng
Description: PNG decoding and encoding library
Version: @VERSION@
Cflags: -I\${prefix}/include -DSPNG_STATIC
Libs: -L\${prefix}/lib -lspng
"

qt_key=$(printf '%s\n' "$host_version" "$toolchain" "${qt_configure[@]}" "${qt_cmake[@]}" |
  sha256sum | cut -c1-12)
spng_key=$(printf '%s\n' "$toolchain" "${spng_cflags[@]}" "$spng_pc" "$(sha256sum </usr/$triple/lib/libz.a)" |
  sha256sum | cut -c1-12)

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/hillwright
prefix=$cache_root/qt-$qt_version-mingw-$qt_key
qt_stamp=$prefix/.complete
spng_stamp=$prefix/.spng-$spng_key
build_qt=true
if [ -f "$qt_stamp" ]; then
  build_qt=false
  if [ -f "$spng_stamp" ]; then
    echo "$prefix"
    exit 0
  fi
elif $cached_only; then
  say "Qt $qt_version for Windows is not built yet ($prefix); tools/windows-qt.sh builds it"
  exit 3
fi

mkdir -p "$cache_root"
if $build_qt; then
  # Source (some 0.6 GB unpacked), a 1.5 GB build folder and the install.
  need_kb=$((4 * 1024 * 1024))
  free_kb=$(df -Pk "$cache_root" | awk 'NR == 2 { print $4 }')
  if [ "$free_kb" -lt "$need_kb" ]; then
    fail "Qt for Windows needs 4 GB free in $cache_root, there are $((free_kb / 1024)) MB"
  fi
  say "building Qt $qt_version for Windows into $prefix"
  say "once per machine: some 15 minutes on 8 cores, 60 on 2"
  rm -rf "$prefix"
fi
jobs=${HW_JOBS:-$(nproc)}
started=$(date +%s)
work=$(mktemp -d "$cache_root/build-qt-$qt_key.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The private apt setup: the machine's Debian archives, as source.
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed=""
if [ -f "$keyring" ]; then signed="[signed-by=$keyring] "; fi
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Target-Of: deb' 'Origin: Debian' 'Identifier: Packages' | sort -u |
  while read -r uri release component; do
    echo "deb-src $signed$uri $release $component"
  done >"$work/apt/sources.list"
[ -s "$work/apt/sources.list" ] || fail "apt knows no Debian archive to take the source from"
apt_private=(-o Dir::Etc::sourcelist="$work/apt/sources.list" -o Dir::Etc::sourceparts=-
             -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache")
if [ "$(id -u)" -eq 0 ]; then
  # The private folders are root's; apt's download user could not write them.
  apt_private+=(-o APT::Sandbox::User=root)
fi
apt-get "${apt_private[@]}" -qq update >&2
(
  cd "$work"
  apt-get "${apt_private[@]}" -qq source libspng >&2
  if $build_qt; then
    # The host's exact Debian version if the archive still has it, else the
    # newest of the same Qt version.
    apt-get "${apt_private[@]}" -qq source "qt6-base=$host_version" >&2 ||
      apt-get "${apt_private[@]}" -qq source qt6-base >&2
  fi
) || fail "could not fetch the sources"

if $build_qt; then
  qt_src=$(find "$work" -maxdepth 1 -type d -name "qt6-base-*" | head -n 1)
  [ -n "$qt_src" ] && [ -x "$qt_src/configure" ] || fail "no Qt source with a configure script in $work"
  got=$(sed -n -E 's/^set\(QT_REPO_MODULE_VERSION "([0-9.]+)"\)/\1/p' "$qt_src/.cmake.conf" 2>/dev/null || true)
  if [ -n "$got" ] && [ "$got" != "$qt_version" ]; then
    fail "the archive's qt6-base is Qt $got, the host's is $qt_version"
  fi
  printf '%s' "$toolchain" >"$work/toolchain.cmake"
  mkdir "$work/qt-build"
  (
    cd "$work/qt-build"
    "$qt_src/configure" -prefix "$prefix" "${qt_configure[@]}" \
      -- -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" "${qt_cmake[@]}" >"$work/qt-configure.log" 2>&1 ||
      { tail -n 40 "$work/qt-configure.log" >&2; exit 1; }
    cmake --build . --parallel "$jobs" >"$work/qt-build.log" 2>&1 ||
      { grep -E -A12 'FAILED:' "$work/qt-build.log" | head -n 80 >&2; exit 1; }
    cmake --install . >/dev/null
  ) || fail "the Qt build failed"
  # The licence texts of what the Windows programs ship, kept with the build.
  mkdir -p "$prefix/licenses/qt"
  for f in "$qt_src"/LICENSES/* "$qt_src"/LICENSE.*; do
    if [ -f "$f" ]; then cp "$f" "$prefix/licenses/qt/"; fi
  done
  cp "$qt_src/debian/copyright" "$prefix/licenses/qt/debian-copyright"
  touch "$qt_stamp"
  took=$(($(date +%s) - started))
  say "Qt $qt_version for Windows built in $((took / 60)) min $((took % 60)) s"
fi

spng_src=$(find "$work" -maxdepth 1 -type d -name "libspng-*" | head -n 1)
[ -n "$spng_src" ] || fail "no libspng source in $work"
say "building ${spng_src##*/} for Windows into $prefix"
rm -f "$prefix"/.spng-*
mkdir -p "$work/zlib" "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/licenses/libspng"
$triple-gcc-posix "${spng_cflags[@]}" -c "$spng_src/spng/spng.c" -o "$work/spng.o" ||
  fail "the libspng build failed"
(cd "$work/zlib" && $triple-ar x /usr/$triple/lib/libz.a)
rm -f "$prefix/lib/libspng.a"
$triple-ar rcs "$prefix/lib/libspng.a" "$work/spng.o" "$work"/zlib/*.o
cp "$spng_src/spng/spng.h" "$prefix/include/"
spng_version=$(basename "$spng_src")
printf '%s' "${spng_pc//@VERSION@/${spng_version#libspng-}}" >"$prefix/lib/pkgconfig/spng.pc"
cp "$spng_src/LICENSE" "$prefix/licenses/libspng/" 2>/dev/null || true
cp "$spng_src/debian/copyright" "$prefix/licenses/libspng/debian-copyright"
touch "$spng_stamp"

echo "$prefix"
exit 0
}
