#!/usr/bin/env bash
# Runs the Windows hillwright-cli.exe (through RUNNER, Wine) and the native
# hillwright-cli on a table of height maps and options, and checks that they
# agree: the same exit status, the same map file byte for byte (or no file for
# both), and the same messages (the Windows console ends its lines with CR LF,
# which is the one difference allowed there).
#   compare-with-native.sh WINDOWS_EXE NATIVE_EXE RUNNER SAMPLES_DIR WORK_DIR [CORPUS_DIR]
set -u
win=$1 native=$2 runner=$3 samples=$4 work=$5 corpus=${6:-}
# Names outside ASCII reach Wine as UTF-8.
export LC_ALL=C.UTF-8

rm -rf "$work"
mkdir -p "$work"

images=("$samples/hills.bmp" "$samples/crater.bmp" "$samples/coloured.bmp")
# Row padding, top-down rows, a short colour table, run-length coding, an old header.
for f in bmpsuite/g/pal8.bmp bmpsuite/g/pal8w125.bmp bmpsuite/g/pal8topdown.bmp \
         bmpsuite/g/pal8gs.bmp bmpsuite/g/pal8os2.bmp bmpsuite/g/pal8rle.bmp pillow/hopper.bmp; do
  if [ -f "$corpus/bmp/$f" ]; then images+=("$corpus/bmp/$f"); fi
done
# PNG height maps, when the Windows build reads them too: 16-bit grey, and
# interlaced with a palette.
if [ "${HW_COMPARE_PNG:-0}" = 1 ]; then
  for f in basn0g16.png ibasn3p08.png; do
    if [ -f "$corpus/png/pngsuite/$f" ]; then images+=("$corpus/png/pngsuite/$f"); fi
  done
fi
# Binary greymaps, 8 and 16 bits a sample (big-endian), written here.
make_pgm() { # FILE WIDTH HEIGHT MAXVAL
  local file=$1 w=$2 h=$3 max=$4 x y v bytes=""
  for ((y = 0; y < h; y++)); do
    for ((x = 0; x < w; x++)); do
      v=$(((x * 37 + y * 11 + x * y * 5) % (max + 1)))
      if [ "$max" -gt 255 ]; then
        printf -v bytes '%s\\0%03o\\0%03o' "$bytes" $((v >> 8)) $((v & 255))
      else
        printf -v bytes '%s\\0%03o' "$bytes" "$v"
      fi
    done
  done
  { printf 'P5\n%d %d\n%d\n' "$w" "$h" "$max"; printf '%b' "$bytes"; } >"$file"
}
make_pgm "$work/grey8.pgm" 41 29 255
make_pgm "$work/grey16.pgm" 33 35 65535
images+=("$work/grey8.pgm" "$work/grey16.pgm")
# A name in other scripts, for the arguments' way into the .exe and the file's way out.
cp "$samples/hills.bmp" "$work/Höhe 山.bmp"
images+=("$work/Höhe 山.bmp")

# One option set a line; words split at spaces.
option_sets=(
  ""
  "--style backslash -g 4"
  "--style slash -g 3 --hfactor 7 --xsize 48 --ysize 20"
  "--colour-method bright --textures-by-colour --detail-red --detail-face --face-texture e1u1/grass --side-texture e1u1/rock"
  "--textures-by-colour --detail-green --detail-blue --red-texture r/lava --green-texture g/moss --blue-texture b/water -g 2"
  "--hfactor 40"
  "--hfactor 40 --force -g 8"
  "--figures -g 5 --xsize 100"
  "--max-error 4"
  "--threads 4 --style backslash"
  "--max-brushes 300 --style slash -g 2"
  "--max-error 0.5 --textures-by-colour --figures"
  "--seal -g 4"
  "--seal --sky-texture e1u1/sky1 --max-error 2 --figures"
  "-g 500"
)

# Both programs once, so that Wine's first start says what it says before the
# table begins.
"$runner" "$win" --help >/dev/null 2>&1

run_case() { # DIR PROGRAM... : runs in DIR, writes status, out, err
  local dir=$1; shift
  mkdir -p "$dir"
  (cd "$dir" && "$@" >out 2>err; echo $? >status)
  tr -d '\r' <"$dir/out" >"$dir/out.txt"
  tr -d '\r' <"$dir/err" >"$dir/err.txt"
}

cases=0 failures=0
compare() { # NAME ARGS...
  local name=$1; shift
  local dir="$work/case-$cases"
  cases=$((cases + 1))
  run_case "$dir/linux" "$native" "$@"
  run_case "$dir/windows" "$runner" "$win" "$@"
  local problem=""
  cmp -s "$dir/linux/status" "$dir/windows/status" ||
    problem+=" status $(cat "$dir/linux/status") vs $(cat "$dir/windows/status");"
  cmp -s "$dir/linux/out.txt" "$dir/windows/out.txt" || problem+=" standard output differs;"
  cmp -s "$dir/linux/err.txt" "$dir/windows/err.txt" || problem+=" messages differ;"
  local path m
  for path in "$dir"/linux/*.map "$dir"/windows/*.map; do
    [ -e "$path" ] || continue
    m=$(basename "$path")
    if [ ! -f "$dir/linux/$m" ] || [ ! -f "$dir/windows/$m" ]; then
      problem+=" $m written by one only;"
    elif ! cmp -s "$dir/linux/$m" "$dir/windows/$m"; then
      problem+=" $m differs;"
    fi
  done
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "DIFFERS: $name:$problem (see $dir)"
  else
    echo "same: $name"
    rm -rf "$dir"
  fi
}

for image in "${images[@]}"; do
  for opts in "${option_sets[@]}"; do
    # shellcheck disable=SC2086
    compare "$(basename "$image") [$opts]" $opts -o out.map "$image"
  done
done
# Names outside ASCII for the output, a missing height map, an output that cannot be made,
# a usage error, the version.
compare "output named in other scripts" -g 4 -o "Karte ü 地図.map" "$work/Höhe 山.bmp"
compare "missing height map" -o out.map "$work/none.bmp"
compare "output in a missing folder" -o "no-such-folder/out.map" "$samples/hills.bmp"
compare "usage error" --style diagonal "$samples/hills.bmp"
compare "version" --version

echo "$cases cases, $failures differ"
[ "$failures" -eq 0 ]
