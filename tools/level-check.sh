#!/usr/bin/env bash
# Takes a map the way a level designer does: bsp in both Quake 2 compilers, a full vis,
# light, and a load in the game's dedicated server. Prints each stage's counts and time,
# and exits non-zero, naming the stage, on a leak, a MAX_/LIMITS error, a tool's failure
# or the engine's refusal. Not part of CI: the compilers and the engine are built outside
# the repository (docs/level-check.md says how).
#
#   tools/level-check.sh [--extended] [--keep DIR] [--vis-timeout S] MAP.map
#
# Tools are found on PATH or through these variables:
#   Q2TOOL   q2tools-220's q2tool (bsp, vis)
#   QBSP VIS LIGHT   ericw-tools' qbsp, vis and light
#   Q2DED    the engine's dedicated server; its game library is Q2GAME, by default
#            baseq2/game.so beside it
# A tool that is missing is named and its stage skipped.
set -uo pipefail

usage() {
  echo "usage: $0 [--extended] [--keep DIR] [--vis-timeout SECONDS] MAP.map" >&2
  exit 2
}

extended=0
keep=""
vis_timeout=0
while [ $# -gt 0 ]; do
  case "$1" in
    --extended) extended=1; shift ;;
    --keep) [ $# -ge 2 ] || usage; keep=$2; shift 2 ;;
    --vis-timeout) [ $# -ge 2 ] || usage; vis_timeout=$2; shift 2 ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) echo "unknown option: $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
map=$1
[ -f "$map" ] || { echo "no such map file: $map" >&2; exit 2; }
case "$vis_timeout" in ''|*[!0-9]*) echo "--vis-timeout wants whole seconds" >&2; exit 2 ;; esac

find_tool() { # variable name, program name
  local given=${!1:-}
  if [ -n "$given" ]; then
    [ -x "$given" ] && { echo "$given"; return; }
    command -v -- "$given" 2>/dev/null && return
    return
  fi
  command -v -- "$2" 2>/dev/null || true
}
q2tool=$(find_tool Q2TOOL q2tool)
qbsp=$(find_tool QBSP qbsp)
vis=$(find_tool VIS vis)
light=$(find_tool LIGHT light)
q2ded=$(find_tool Q2DED q2ded)
q2game=${Q2GAME:-}
if [ -z "$q2game" ] && [ -n "$q2ded" ]; then q2game="$(dirname -- "$q2ded")/baseq2/game.so"; fi

if [ -n "$keep" ]; then
  mkdir -p -- "$keep" || exit 2
  work=$(cd -- "$keep" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/level-check.XXXXXX") || exit 2
  trap 'rm -rf -- "$work"' EXIT
fi
chmod 755 "$work"

failures=()
ran=0
fail() { # stage, reason
  echo "FAILED: $1: $2"
  failures+=("$1")
}
skip() { echo "skipped: $1: $2"; }

# Runs a command in a folder with its output in a log; prints the time it took.
# Sets $status and $seconds.
run_logged() { # folder, log, timeout (0: none), command...
  local dir=$1 log=$2 limit=$3
  shift 3
  local start end
  start=$(date +%s.%N)
  if [ "$limit" -gt 0 ]; then
    (cd -- "$dir" && timeout "$limit" "$@") >"$log" 2>&1
  else
    (cd -- "$dir" && "$@") >"$log" 2>&1
  fi
  status=$?
  ran=$((ran + 1))
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
}

# The compile errors that stop a level even when a tool's exit status is 0.
check_log() { # stage, log
  local stage=$1 log=$2 line
  line=$(grep -m1 -E 'MAX_[A-Z_]+|LIMITS EXCEEDED|LIMITS' -- "$log")
  if [ -n "$line" ]; then fail "$stage" "limit: $line"; return 1; fi
  line=$(grep -m1 -E '\*\*\*\* leaked \*\*\*\*|MAP LEAKED|Leak file written|no filling performed' -- "$log")
  if [ -n "$line" ]; then fail "$stage" "leak: $line"; return 1; fi
  return 0
}

# The lump table of a BSP file, read from its header: magic, version, then 19 lumps of
# offset and length.
bsp_magic() { head -c 4 -- "$1" 2>/dev/null; }
lump_length() { # file, lump index
  od -An -t u4 -j $((8 + 8 * $2 + 4)) -N 4 -- "$1" | tr -d ' '
}
print_lumps() { # file
  local names=(entities planes vertexes visibility nodes texinfo faces lighting leafs
               leaffaces leafbrushes edges surfedges models brushes brushsides pop areas areaportals)
  local i
  printf '  lumps (bytes):'
  for i in 1 3 4 5 6 8 9 10 11 12 14 15; do printf ' %s %s' "${names[$i]}" "$(lump_length "$1" $i)"; done
  printf '\n'
}

name=$(basename -- "$map" .map)
mkdir -p "$work/q2tools" "$work/ericw"
cp -- "$map" "$work/q2tools/$name.map"
cp -- "$map" "$work/ericw/$name.map"
echo "map: $map"
echo "work folder: $work"

# --- bsp ---
# Whether a compile stage stood: no limit or leak in its log, a zero exit and its BSP
# written. Sets $stood to the BSP's path when it did.
bsp_result() { # stage, folder
  local stage=$1 dir=$2
  stood=""
  check_log "$stage" "$dir/bsp.log" || return 0
  if [ $status -ne 0 ] || [ ! -f "$dir/$name.bsp" ]; then
    fail "$stage" "$(grep -m1 -iE 'error' "$dir/bsp.log" || echo "exit status $status")"
  else
    stood="$dir/$name.bsp"
  fi
}

q2tools_bsp=""
if [ -z "$q2tool" ]; then
  skip "bsp (q2tools-220)" "q2tool not found (set Q2TOOL)"
else
  args=(-bsp)
  [ $extended -eq 1 ] && args+=(-qbsp)
  run_logged "$work/q2tools" "$work/q2tools/bsp.log" 0 "$q2tool" "${args[@]}" "$name.map"
  echo "bsp (q2tools-220): ${seconds} s, exit $status"
  sed -n '/FILE STATS/,/END bsp/p' "$work/q2tools/bsp.log" | grep -E '^[a-z ]+: +[0-9]+' |
    awk '{ printf "  %s %s\n", $1, $2 }'
  bsp_result "bsp (q2tools-220)" "$work/q2tools"
  q2tools_bsp=$stood
fi

ericw_bsp=""
if [ -z "$qbsp" ]; then
  skip "bsp (ericw-tools)" "qbsp not found (set QBSP)"
else
  args=(-q2bsp)
  [ $extended -eq 1 ] && args+=(-qbism)
  run_logged "$work/ericw" "$work/ericw/bsp.log" 0 "$qbsp" "${args[@]}" "$name.map"
  echo "bsp (ericw-tools): ${seconds} s, exit $status"
  sed -n '/lump name/,/entdata/p' "$work/ericw/bsp.log" | grep -E '^ *[0-9]+ +[a-z]+' |
    awk '{ printf "  %s %s\n", $2, $1 }'
  grep -E 'total leaf brushes' "$work/ericw/bsp.log" | sed 's/^ */  /'
  bsp_result "bsp (ericw-tools)" "$work/ericw"
  ericw_bsp=$stood
fi

# --- full vis ---
if [ -n "$q2tools_bsp" ]; then
  run_logged "$work/q2tools" "$work/q2tools/vis.log" "$vis_timeout" "$q2tool" -vis "$name.bsp"
  echo "vis (q2tools-220): ${seconds} s, exit $status"
  grep -iE 'portalclusters|numportals|visdatasize|average clusters' "$work/q2tools/vis.log" |
    sed 's/^ */  /'
  awk '/^ *[0-9]+ portalclusters$/ { n = $1 } tolower($0) ~ /^average clusters visible:/ { v = $4 }
       END { if (n > 0 && v != "") printf "  visible on average: %.0f %%\n", 100 * v / n }' "$work/q2tools/vis.log"
  if [ $status -eq 124 ]; then
    fail "vis (q2tools-220)" "not done in $vis_timeout s"
  elif check_log "vis (q2tools-220)" "$work/q2tools/vis.log" && [ $status -ne 0 ]; then
    fail "vis (q2tools-220)" "exit status $status"
  fi
elif [ -n "$q2tool" ]; then
  skip "vis (q2tools-220)" "no bsp"
fi

if [ -z "$vis" ]; then
  skip "vis (ericw-tools)" "vis not found (set VIS)"
elif [ -n "$ericw_bsp" ]; then
  run_logged "$work/ericw" "$work/ericw/vis.log" "$vis_timeout" "$vis" "$name.bsp"
  echo "vis (ericw-tools): ${seconds} s, exit $status"
  grep -iE '^ *[0-9]+ (clusters|portals)$|visdatasize|average clusters' "$work/ericw/vis.log" |
    sed 's/^ */  /'
  awk '/^ *[0-9]+ clusters$/ { n = $1 } /^average clusters visible:/ { v = $4 }
       END { if (n > 0 && v != "") printf "  visible on average: %.0f %%\n", 100 * v / n }' "$work/ericw/vis.log"
  if [ $status -eq 124 ]; then
    fail "vis (ericw-tools)" "not done in $vis_timeout s"
  elif check_log "vis (ericw-tools)" "$work/ericw/vis.log" && [ $status -ne 0 ]; then
    fail "vis (ericw-tools)" "exit status $status"
  fi
else
  skip "vis (ericw-tools)" "no bsp"
fi

# --- light ---
if [ -z "$light" ]; then
  skip "light (ericw-tools)" "light not found (set LIGHT)"
elif [ -n "$ericw_bsp" ]; then
  run_logged "$work/ericw" "$work/ericw/light.log" 0 "$light" "$name.bsp"
  echo "light (ericw-tools): ${seconds} s, exit $status"
  if check_log "light (ericw-tools)" "$work/ericw/light.log" && [ $status -ne 0 ]; then
    fail "light (ericw-tools)" "exit status $status"
  fi
else
  skip "light (ericw-tools)" "no bsp"
fi

# --- the engine ---
# The dedicated server refuses to run as root, so a root caller runs it as nobody. It
# reads its console from standard input: once the map is up (or refused), "status" and
# "quit" go in.
engine_load() { # bsp, stage
  local bsp=$1 stage=$2 magic dir log fifo pid i user_run=()
  magic=$(bsp_magic "$bsp")
  # The file's own lump table goes under the stage's line, printed once the load is done.
  local lumps
  lumps=$(print_lumps "$bsp")
  if [ "$magic" != "IBSP" ]; then
    skip "$stage" "a $magic file: the stock engine loads only IBSP"
    echo "$lumps"
    return
  fi
  local vislen
  vislen=$(lump_length "$bsp" 3)
  lumps+=$'\n'"  vis data: $vislen bytes of 1048576"
  dir="$work/engine-$3"
  mkdir -p "$dir/baseq2/maps" "$dir/home/.local/share/YamagiQ2"
  cp -- "$q2ded" "$dir/q2ded"
  cp -- "$q2game" "$dir/baseq2/game.so"
  cp -- "$bsp" "$dir/baseq2/maps/levelcheck.bsp"
  chmod -R a+rX "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$dir/home"
    user_run=(runuser -u nobody --)
  fi
  log="$dir/engine.log"
  fifo="$dir/console"
  mkfifo "$fifo"
  local start end
  start=$(date +%s.%N)
  (cd -- "$dir" && "${user_run[@]}" stdbuf -oL -eL env HOME="$dir/home" ./q2ded -datadir "$dir" +map levelcheck \
    <"$fifo" >"$log" 2>&1) &
  pid=$!
  exec 3>"$fifo"
  # Wait for the map to come up or be refused: up to 5 minutes, checked each 0.2 s.
  for ((i = 0; i < 1500; i++)); do
    grep -qE 'ERROR|Error:|teams with' "$log" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  echo status >&3
  for ((i = 0; i < 150; i++)); do
    grep -qE '^map +:|ERROR|Error:' "$log" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  echo quit >&3
  exec 3>&-
  wait $pid
  ran=$((ran + 1))
  end=$(date +%s.%N)
  echo "$stage: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s"
  echo "$lumps"
  local line
  line=$(grep -m1 -E 'ERROR: |Error: |too large|Not enough room|too many' "$log")
  if [ -n "$line" ]; then
    fail "$stage" "refused: $line"
  elif ! grep -qE '^map +: *levelcheck' "$log"; then
    fail "$stage" "the map did not come up (log: $log)"
  else
    echo "  loaded"
  fi
}

if [ -z "$q2ded" ] || [ ! -f "$q2game" ]; then
  skip "engine" "q2ded or its game library not found (set Q2DED, Q2GAME)"
elif [ $extended -eq 1 ]; then
  skip "engine" "an extended-format map: the stock engine does not load it"
else
  [ -n "$q2tools_bsp" ] && engine_load "$q2tools_bsp" "engine (q2tools-220 bsp)" q2tools
  [ -n "$ericw_bsp" ] && engine_load "$ericw_bsp" "engine (ericw-tools bsp)" ericw
fi

if [ ${#failures[@]} -gt 0 ]; then
  echo "level check FAILED at: $(IFS=','; echo "${failures[*]}" | sed 's/,/, /g')"
  exit 1
fi
if [ $ran -eq 0 ]; then
  echo "level check: no stage ran, no tool was found (set Q2TOOL, QBSP, VIS, LIGHT, Q2DED)"
  exit 2
fi
echo "level check passed"
