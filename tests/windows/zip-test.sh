#!/usr/bin/env bash
# What a Windows user gets from hillwright-windows-x64.zip, tried in a Wine
# prefix made for it alone (nothing on its path, nothing installed):
# - every DLL that its programs and plugins import is in the zip or is one of
#   Windows' own;
# - its hillwright-cli.exe writes what the Linux one writes, byte for byte
#   (compare-with-native.sh, on the zip's samples);
# - the dialog's Windows tests pass against the zip's DLLs and plugins (with
#   Qt's headless platform plugin beside them, which the zip leaves out).
# Ends with a line in ctest's words, which tools/test.sh counts.
#   zip-test.sh ZIP NATIVE_CLI WINDOWS_BUILD QT_PREFIX
set -u
zip=$(realpath "$1") native=$(realpath "$2") build=$(realpath "$3") qt=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
objdump=x86_64-w64-mingw32-objdump

work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1; rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || { echo "cannot unpack $zip"; exit 1; }
dir="$work/hillwright-windows-x64"
[ -f "$dir/hillwright.exe" ] && [ -f "$dir/hillwright-cli.exe" ] ||
  { echo "no hillwright.exe and hillwright-cli.exe at the top of the zip"; exit 1; }

# The build's runner (it starts a program again that Wine failed to start),
# on the fresh prefix and with nothing on Wine's path.
sed -e "s|^WINEPREFIX=.*|WINEPREFIX='$work/prefix'|" -e "s|^WINEPATH=.*|WINEPATH=''|" \
  "$build/wine-run.sh" >"$work/run.sh"
chmod +x "$work/run.sh"
"$work/run.sh" wineboot -i >/dev/null 2>&1

passed=0 failed=0
check() { # NAME COMMAND...: one counted check
  local name=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "zip: $name: passed"
  else
    failed=$((failed + 1)); echo "zip: $name: FAILED"
  fi
}

# Windows' own DLLs (and the API sets that stand for them).
system_dll='^(kernel32|user32|gdi32|shell32|advapi32|ole32|oleaut32|comdlg32|imm32|winmm|uxtheme|dwmapi|version|shlwapi|opengl32|msvcrt|ws2_32|mpr|userenv|netapi32|wtsapi32|setupapi|crypt32|bcrypt|comctl32|shcore|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|dcomp|authz|api-ms-win-.*)\.dll$'
imports_resolve() {
  local file dll missing=0
  while IFS= read -r -d '' file; do
    while read -r dll; do
      [ -n "$dll" ] || continue
      if grep -Eqi "$system_dll" <<<"$dll"; then continue; fi
      if [ -z "$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
        echo "  ${file#"$dir"/} imports $dll, which the zip does not hold"
        missing=1
      fi
    done < <("$objdump" -p "$file" | sed -n -E 's/^\s*DLL Name: (.*)$/\1/p')
  done < <(find "$dir" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
  return $missing
}
check "every DLL imported is in the zip or Windows' own" imports_resolve
check "the help page, samples and licences are there" test -f "$dir/help/main.html" -a \
  -f "$dir/samples/hills.bmp" -a -f "$dir/licenses/qt/LGPL-3.0-only.txt"

cli_is_linux() {
  bash "$here/compare-with-native.sh" "$dir/hillwright-cli.exe" "$native" "$work/run.sh" \
    "$dir/samples" "$work/cli" >"$work/cli.log" 2>&1 || { tail -n 20 "$work/cli.log"; return 1; }
}
check "its hillwright-cli.exe writes the Linux maps" cli_is_linux

# The dialog's tests beside the zip's DLLs, each program run whole, less the
# tests the Windows run leaves out. They need Qt's test library and headless
# platform too, which the zip leaves out.
cp "$qt/bin/Qt6Test.dll" "$dir/"
cp "$qt/plugins/platforms/qoffscreen.dll" "$dir/platforms/"
programs=(ui/hw_ui_tests ui-about/hw_about_tests ui-widgets/hw_widget_tests
          ui-load-export/hw_load_export_tests ui-view3d/hw_view3d_tests)
for p in "${programs[@]}"; do
  name=$(basename "$p")
  cp "$build/tests/$p.exe" "$dir/"
  filter=$(awk -v t="$name" '$1 == t { print "--gtest_filter=" $2 }' "$build/tests-left-out.txt")
  (cd "$dir" && "$work/run.sh" "$name.exe" $filter >"$work/$name.log" 2>&1
   echo $? >"$work/$name.status") &
done
wait
for p in "${programs[@]}"; do
  name=$(basename "$p")
  ok=$(sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$work/$name.log" | tail -n 1)
  bad=$(sed -n -E 's/^\[  FAILED  \] ([0-9]+) tests?, listed below.*/\1/p' "$work/$name.log" | tail -n 1)
  ok=${ok:-0} bad=${bad:-0}
  if [ "$(cat "$work/$name.status")" != 0 ] && [ "$bad" -eq 0 ]; then
    bad=1 # it did not get to its summary
    tail -n 20 "$work/$name.log"
  fi
  grep -E '^\[  FAILED  \] [A-Za-z]' "$work/$name.log" | sort -u
  echo "zip: $name.exe beside the zip's DLLs: $ok passed, $bad failed"
  passed=$((passed + ok)); failed=$((failed + bad))
done

total=$((passed + failed))
echo "zip: $((total == 0 ? 0 : passed * 100 / total))% tests passed, $failed tests failed out of $total"
[ "$failed" -eq 0 ]
