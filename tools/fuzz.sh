#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time, from the committed seeds. Any finding (crash, read out of
# bounds, undefined behaviour, hang, an allocation far beyond the input) fails the run and
# leaves the input in build-fuzz/artifacts/. HW_FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${HW_FUZZ_SECONDS:-60}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHW_BUILD_FUZZ=ON -DHW_BUILD_UI=OFF -DHW_BUILD_TESTS=OFF -DHW_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" --target hw_fuzz_load hw_fuzz_export hw_fuzz_heightmap

# name, longest input, largest single allocation in MB. The inputs stay far below 1 MB, so a
# bigger allocation can only come from sizes a header claims; the export's 1 MiB output
# buffer is its one large allocation, and the height map target caps pictures at 2^18
# pixels (a decoded RGB picture of 768 KiB).
targets=("load 16384 1" "export 4100 2" "heightmap 16384 2")
failed=0
summary=()
for t in "${targets[@]}"; do
  read -r name max_len malloc_mb <<< "$t"
  corpus="$build/corpus/$name"
  log="$build/fuzz-$name.log"
  mkdir -p "$corpus" "$build/artifacts"
  echo "Fuzzing $name for ${seconds}s..."
  if "$build/fuzz/hw_fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" \
       -malloc_limit_mb="$malloc_mb" -rss_limit_mb=512 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$name-" "$corpus" "fuzz/seeds/$name" > "$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    summary+=("$name: ${runs:-?} executions in ${secs:-$seconds} s, no finding")
  else
    failed=1
    summary+=("$name: FINDING, see $log and $build/artifacts/")
    tail -n 40 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
exit "$failed"
