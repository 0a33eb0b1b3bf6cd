#!/usr/bin/env bash
# Has the dialog's "Done" write the maps of its table of options (the load and
# export tests that compare it with the command line) in the Windows build,
# through RUNNER (Wine), and in the native one, and checks that every map is
# the same byte for byte.
#   compare-dialog-maps.sh WINDOWS_TESTS NATIVE_TESTS RUNNER WORK_DIR
set -u
win=$1 native=$2 runner=$3 work=$4
filter='EveryStyle/SameAsCliTest.*'

rm -rf "$work"
mkdir -p "$work/windows" "$work/linux"
if ! HW_KEEP_DIALOG_MAPS="$work/linux" QT_QPA_PLATFORM=offscreen \
    "$native" --gtest_filter="$filter" >"$work/linux.log" 2>&1; then
  cat "$work/linux.log"
  echo "the native dialog's tests failed"
  exit 1
fi
# A Windows program reads the folder as a Windows path, on Wine's drive Z:.
if ! HW_KEEP_DIALOG_MAPS="Z:$work/windows" "$runner" "$win" --gtest_filter="$filter" \
    >"$work/windows.log" 2>&1; then
  cat "$work/windows.log"
  echo "the Windows dialog's tests failed"
  exit 1
fi

status=0 count=0
for map in "$work/linux"/*.map; do
  [ -f "$map" ] || continue
  name=$(basename "$map")
  count=$((count + 1))
  if [ ! -f "$work/windows/$name" ]; then
    echo "$name: written by the Linux dialog only"
    status=1
  elif ! cmp -s "$map" "$work/windows/$name"; then
    echo "$name: the Windows dialog's map differs from the Linux one"
    cmp "$map" "$work/windows/$name" | head -n 1
    status=1
  fi
done
if [ "$count" -lt 3 ]; then
  echo "only $count maps written: the table of options was not run"
  status=1
fi
[ "$status" -eq 0 ] && echo "$count maps of the dialog, the same on Windows as on Linux"
exit $status
