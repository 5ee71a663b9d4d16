#!/bin/sh
# Builds the retention benchmark in release mode and runs it on the build folder's disk.
# Usage: bench/run-retention.sh [build folder, default build-bench]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build-bench"}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target retention_bench
"$build_dir/bench/retention_bench" "$build_dir/retention-bench"
