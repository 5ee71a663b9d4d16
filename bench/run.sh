#!/bin/sh
# Builds one benchmark in release mode and runs it.
# Usage: bench/run.sh shot|camera|stall|timelapse [build folder, default build-bench]
set -eu
[ $# -ge 1 ] || { echo "usage: bench/run.sh shot|camera|stall|timelapse [build folder]" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${2:-"$source_dir/build-bench"}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target "$1_bench"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/$1_bench"
