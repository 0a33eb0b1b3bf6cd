#!/usr/bin/env bash
# The folders of the program stand in layers, each using only the ones below
# it, so that the layout reads as the export runs: image -> terrain -> Quake 2
# map -> file.
#
#   0  base/                    what every part shares (headers only)
#   1  image/, settings/        the height map read and checked; the options
#   2  terrain/                 heights, prisms, textures, the simplifier
#   3  quake2/                  the map text, the sealed level, figures, limits
#   4  save/                    the atomic map file and the export run
#   5  platform/                the desktop's system calls (Qt)
#   6  cli/, ui/                the two front ends
#
# Fails, naming the file and line, on an #include of a folder of the same
# layer or a higher one (the source root is on every target's include path, so
# the compiler cannot tell), and on a library of these folders that links one
# of its own layer or above. The tests and benchmarks of a library
# (tests/terrain/, bench/quake2/, ...) stand in its layer; what all tests or
# all benchmarks share (tests/support/, bench/RollingHills.h) may be included
# from any of them.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A layer=([base]=0 [image]=1 [settings]=1 [terrain]=2 [quake2]=3 [save]=4
                  [platform]=5 [cli]=6 [ui]=6)
status=0

# The layer folder a path belongs to: its first folder, or for tests/X/ and
# bench/X/ the X. Empty when it is none of them.
folder_of() {
    local path=$1 first rest
    first=${path%%/*}
    case $path in
    tests/support/* | bench/RollingHills.h) echo "" ;;
    tests/*/* | bench/*/*)
        rest=${path#*/}
        rest=${rest%%/*}
        [ -n "${layer[$rest]+x}" ] && echo "$rest" || echo ""
        ;;
    */*) [ -n "${layer[$first]+x}" ] && echo "$first" || echo "" ;;
    *) echo "" ;;
    esac
}

below() { # whether folder $2 may be used from folder $1
    [ "$1" = "$2" ] || ((layer[$2] < layer[$1]))
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -co --exclude-standard '*.cpp' '*.h' '*.mm')
    mapfile -t cmakes < <(git ls-files -co --exclude-standard '*CMakeLists.txt')
else
    mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print | sed 's|^\./||')
    mapfile -t cmakes < <(find . -path ./build\* -prune -o -name CMakeLists.txt -print | sed 's|^\./||')
fi

for file in "${sources[@]}"; do
    from=$(folder_of "$file")
    [ -n "$from" ] || continue
    while IFS=: read -r line included; do
        to=$(folder_of "$included")
        [ -n "$to" ] || continue
        if ! below "$from" "$to"; then
            echo "$file:$line: includes \"$included\": $from/ (layer ${layer[$from]}) may include only $from/ and the layers below it, not $to/ (layer ${layer[$to]})"
            status=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
        sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done

# The libraries of the layer folders link only those below them.
for file in "${cmakes[@]}"; do
    from=$(folder_of "$file")
    [ -n "$from" ] && [ "${file%%/*}" = "$from" ] || continue
    while IFS=: read -r line text; do
        for lib in $(grep -oE '\bhw_[a-z0-9]+\b' <<<"$text" | sed 's/^hw_//' | sort -u); do
            [ -n "${layer[$lib]+x}" ] || continue
            if [ "$lib" != "$from" ] && ! below "$from" "$lib"; then
                echo "$file:$line: links hw_$lib: $from/ may link only the layers below it"
                status=1
            fi
        done
    done < <(grep -nE 'target_link_libraries\(hw_'"$from"'\b' "$file")
done

# No two files of the core depend on each other, through their headers or
# their sources: a file pair (X.h with X.cpp) is one node, an #include one
# edge, and tsort names the files of any loop. What two pairs share goes
# into a header of its own.
core_edges() {
    local file from included
    for file in "${sources[@]}"; do
        case $file in tests/* | bench/*) continue ;; esac
        from=$(folder_of "$file")
        [ -n "$from" ] && ((layer[$from] <= 4)) || continue
        while IFS= read -r included; do
            if [ "${included%.*}" != "${file%.*}" ]; then
                echo "${file%.*} ${included%.*}"
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
            sed -E 's/^[^"]*"([^"]+)".*/\1/')
    done
}
loops=$(core_edges | tsort 2>&1 >/dev/null || true)
if [ -n "$loops" ]; then
    echo "Include loop between core files (give what they share a header of its own):"
    sed -n 's/^tsort: //p' <<<"$loops" | grep -v 'input contains a loop' | sed 's/^/  /'
    status=1
fi

if [ $status -ne 0 ]; then
    echo "Layers: a folder uses one of its own layer or above (see tools/check-layers.sh)" >&2
fi
exit $status
