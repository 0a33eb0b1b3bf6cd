#!/usr/bin/env bash
# Sets up, builds and starts the Hillwright dialog from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_BUILD_TESTS=OFF -DHW_BUILD_BENCH=OFF
cmake --build build --target hillwright hillwright-cli
exec build/ui/hillwright "$@"
