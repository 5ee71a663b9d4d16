#!/bin/sh
# Builds the event-loop stall benchmark in release mode and runs it (about three minutes).
# Usage: bench/run-stall.sh [build folder, default build-bench]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build-bench"}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target stall_bench
QT_QPA_PLATFORM=offscreen "$build_dir/bench/stall_bench"
