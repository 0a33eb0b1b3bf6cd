#!/usr/bin/env bash
# The repository's style, applied or checked in one place.
#   tools/format.sh          applies clang-tidy's fixes to the core (.clang-tidy),
#                            then clang-format to every C++ file (.clang-format)
#   tools/format.sh --check  changes nothing; fails when a file differs from the
#                            format or the core has a clang-tidy finding
# The tools are called by version, so the result does not drift with the
# machine: clang-format-14 and clang-tidy-15 (Debian 12). clang-tidy reads the
# compile commands of a configured build folder: build/, or $HW_TIDY_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${HW_TIDY_BUILD:-build}
mode=${1:-apply}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
core_pattern="^$root/(base|image|settings|terrain|quake2|save)/.*\.cpp$"

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

if [ "$mode" = "--check" ]; then
  status=0
  clang-format-14 --dry-run --Werror "${files[@]}" || status=1
  run-clang-tidy-15 -p "$build" -quiet "$core_pattern" >"$build/clang-tidy.log" 2>&1 || {
    grep -E "(warning|error):" "$build/clang-tidy.log" || cat "$build/clang-tidy.log"
    status=1
  }
  if [ $status -ne 0 ]; then
    echo "Style: files differ from .clang-format or .clang-tidy; run tools/format.sh" >&2
  fi
  exit $status
fi

run-clang-tidy-15 -p "$build" -quiet -fix "$core_pattern" >/dev/null 2>&1 || true
clang-format-14 -i "${files[@]}"
