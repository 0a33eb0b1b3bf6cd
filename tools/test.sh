#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build and its Debian package,
# the Windows build (the core, the command line and the dialog) under Wine, one
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the tests of the
# libraries that run threads with ThreadSanitizer, then a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The folders' layers: no #include and no link points up (tools/check-layers.sh).
tools/check-layers.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee "$logs/plain.txt"

# The style: every C++ file as .clang-format has it, the core free of the
# .clang-tidy findings (tools/format.sh applies both).
tools/format.sh --check

# The Debian package (cpack), its contents listed and checked, and lintian's
# findings on it, without installing it (tests/package/deb-test.sh).
cmake --build build --target package >/dev/null
tests/package/deb-test.sh "$(ls -t build/hillwright_*.deb | head -n 1)" | tee "$logs/deb.txt"

# The Windows build (mingw-w64): the core, hillwright-cli.exe, the dialog and
# their tests, run under Wine, with the .exe's maps and those of the dialog's
# "Done" compared byte for byte with the ones the build above writes; then
# hillwright-windows-x64.zip, tried as a user unpacks it. The dialog needs Qt
# for Windows, which tools/windows-qt.sh builds once into a cache outside the
# clone (some 15 minutes on 8 cores). A machine of fewer than 4 cores does not
# build it here: that would not fit the time the tests have; the Windows run
# then goes without the dialog, and says so.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  win_ui=(-DHW_BUILD_UI=OFF -DHW_WITH_PNG=OFF)
  qt_build=()
  if [ "$jobs" -lt 4 ]; then qt_build=(--cached-only); fi
  if win_qt=$(tools/windows-qt.sh "${qt_build[@]}"); then
    win_ui=(-DCMAKE_PREFIX_PATH="$win_qt" -DHW_BUILD_UI=ON -DHW_WITH_PNG=ON)
  else
    echo "Windows dialog: SKIPPED, no Qt for Windows (tools/windows-qt.sh builds it)"
    win_qt=""
  fi
  # A build folder made with another Qt (or none) keeps what it found there.
  fresh=()
  if [ -f build-win/CMakeCache.txt ] &&
     [ "$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' build-win/CMakeCache.txt)" != "$win_qt" ]; then
    fresh=(--fresh)
  fi
  cmake "${fresh[@]}" -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR=ON -DHW_NATIVE_CLI="$PWD/build/cli/hillwright-cli" \
    "${win_ui[@]}"
  cmake --build build-win -j "$jobs"
  if [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null; then
    # Wine sets up the build's prefix at its first start, so that comes first.
    # A program that Wine fails to start (it ends at once, with no output) is
    # run again by wine-run.sh itself; a test that fails with output fails.
    build-win/wine-run.sh wineboot -i >/dev/null 2>&1 || true
    if [ -x build-win/wine-display-run.sh ]; then
      build-win/wine-display-run.sh wineboot -i >/dev/null 2>&1 || true
    fi
    ctest --test-dir build-win --output-on-failure -j "$jobs" | tee "$logs/windows.txt"
    if [ -n "$win_qt" ]; then
      cmake --build build-win --target package >/dev/null
      ls -l build-win/hillwright-windows-x64.zip
      tests/windows/zip-test.sh build-win/hillwright-windows-x64.zip build/cli/hillwright-cli \
        build-win "$win_qt" | tee "$logs/windows-zip.txt"
    fi
  else
    echo "Windows tests: SKIPPED, wine64 is not installed (the .exe files were built, not run)"
  fi
else
  echo "Windows build: SKIPPED, g++-mingw-w64-x86-64-posix is not installed"
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHW_WERROR=ON -DHW_SANITIZE=ON -DHW_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee "$logs/asan.txt"

# The tests of every library that runs threads (the threaded limits count and
# the block writer of quake2/, the ground generator of terrain/) and of the ones
# that call them (save/), with what they link; nothing else in the core runs
# threads.
tsan_libraries=(terrain quake2 save)
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHW_WERROR=ON -DHW_TSAN=ON -DHW_BUILD_UI=OFF -DHW_BUILD_BENCH=OFF
tsan_targets=()
for lib in "${tsan_libraries[@]}"; do tsan_targets+=("hw_${lib}_tests"); done
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
for lib in "${tsan_libraries[@]}"; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "build-tsan/tests/$lib" --output-on-failure -j "$jobs" | tee "$logs/tsan-$lib.txt"
done

if [ -x tools/fuzz.sh ]; then tools/fuzz.sh; fi

# One closing line over the test runs (ctest's own lines are above).
total=0; failed=0
for f in "$logs"/plain.txt "$logs"/deb.txt "$logs"/windows.txt "$logs"/windows-zip.txt \
         "$logs"/asan.txt "$logs"/tsan-*.txt; do
  [ -f "$f" ] || continue
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$f" | tail -n 1)
  n=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  k=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  total=$((total + n)); failed=$((failed + k))
done
echo
echo "Tests: $((total - failed)) passed, $failed failed"
