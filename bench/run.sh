#!/bin/sh
# Builds one benchmark in release mode and runs it; a benchmark that needs room for files
# gets a folder of its own in the build folder (on that folder's disk).
# Usage: bench/run.sh shot|camera|stall|timelapse|retention [build folder, default build-bench]
#        bench/run.sh soak [build folder] [shots, default 17280]
#        bench/run.sh publish [build folder] [shots, default 1000]
set -eu
[ $# -ge 1 ] || { echo "usage: bench/run.sh shot|camera|stall|timelapse|retention|soak|publish [build folder] [shots]" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${2:-"$source_dir/build-bench"}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir" --target "$1_bench"
if [ "$1" = retention ]; then
  "$build_dir/bench/retention_bench" "$build_dir/retention-bench"
elif [ "$1" = soak ]; then
  TMPDIR="$build_dir" "$build_dir/bench/soak_bench" ${3:-}
elif [ "$1" = publish ]; then
  TMPDIR="$build_dir" "$source_dir/bench/run-publish.sh" "$build_dir/bench/publish_bench" ${3:-}
else
  QT_QPA_PLATFORM=offscreen "$build_dir/bench/$1_bench"
fi
