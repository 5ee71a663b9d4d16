#!/usr/bin/env bash
# Whole-program benchmark: Tarnwick with the test camera at a one-minute interval, its window
# beside its run without one (--headless, no display), beside ffmpeg doing the same job (one
# 640x480 JPEG a minute from a test source) in the same run, and an empty Qt Widgets window as
# the memory baseline.
#
#   bench/run-program.sh [build-folder] [minutes]
set -euo pipefail

build=${1:-build}
minutes=${2:-3}
seconds=$((minutes * 60))
((minutes >= 2)) || { echo "run at least 2 minutes" >&2; exit 1; }
tarnwick="$build/src/tarnwick"
empty="$build/bench/empty_window"
for binary in "$tarnwick" "$empty"; do
  [[ -x "$binary" ]] || { echo "missing $binary: build first, with -DTARNWICK_BENCHMARKS=ON" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/headless-runtime"
mkdir -p "$work/config/Quorvan" "$work/headless-config/Quorvan" "$work/shots" "$work/headless-shots" "$work/ffmpeg"
settings() {
  printf '[Tarnwick]\nCamera=test\nOftenIndex=4\nBackupSwitch=On\nPath=%s/\n' "$1"
}
settings "$work/shots" > "$work/config/Quorvan/Tarnwick.ini"
settings "$work/headless-shots" > "$work/headless-config/Quorvan/Tarnwick.ini"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system) of a running process.
cpu_of() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
# Peak resident memory in MiB.
peak_of() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

"$tarnwick" &
tarnwick_pid=$!
# Its own settings and runtime folder: one capture per user, and this is another "user".
env -u DISPLAY XDG_CONFIG_HOME="$work/headless-config" XDG_RUNTIME_DIR="$work/headless-runtime" \
  "$tarnwick" --headless &
headless_pid=$!
# ffmpeg runs a little longer than the measured time, so that it is still there to be read.
ffmpeg -nostdin -loglevel error -re -f lavfi -i testsrc=size=640x480:rate=30 \
  -vf fps=1/60 -t "$((seconds + 30))" -q:v 5 "$work/ffmpeg/shot%03d.jpg" &
ffmpeg_pid=$!
"$empty" &
empty_pid=$!

# A second reading after the first shot leaves out start-up (and GStreamer's first scan of
# its plugins): what a run of days costs per minute.
sleep 70
tarnwick_cpu_70=$(cpu_of $tarnwick_pid)
headless_cpu_70=$(cpu_of $headless_pid)
ffmpeg_cpu_70=$(cpu_of $ffmpeg_pid)
sleep $((seconds - 70))
read -r tarnwick_cpu tarnwick_peak < <(echo "$(cpu_of $tarnwick_pid) $(peak_of $tarnwick_pid)")
read -r headless_cpu headless_peak < <(echo "$(cpu_of $headless_pid) $(peak_of $headless_pid)")
read -r empty_cpu empty_peak < <(echo "$(cpu_of $empty_pid) $(peak_of $empty_pid)")
read -r ffmpeg_cpu ffmpeg_peak < <(echo "$(cpu_of $ffmpeg_pid) $(peak_of $ffmpeg_pid)")

shots=$(find "$work/shots" -name 'SS *' | wc -l)
headless_shots=$(find "$work/headless-shots" -name 'SS *' | wc -l)
ffmpeg_shots=$(find "$work/ffmpeg" -name '*.jpg' | wc -l)
printf '%-22s %10s %12s %7s\n' "run of ${minutes} min" "CPU s" "peak MiB" "shots"
printf '%-22s %10s %12s %7s\n' "tarnwick" "$tarnwick_cpu" "$tarnwick_peak" "$shots"
printf '%-22s %10s %12s %7s\n' "tarnwick --headless" "$headless_cpu" "$headless_peak" "$headless_shots"
printf '%-22s %10s %12s %7s\n' "ffmpeg (baseline)" "$ffmpeg_cpu" "$ffmpeg_peak" "$ffmpeg_shots"
printf '%-22s %10s %12s %7s\n' "empty Qt window" "$empty_cpu" "$empty_peak" "-"
awk -v c="$tarnwick_cpu" -v fc="$ffmpeg_cpu" -v c70="$tarnwick_cpu_70" -v fc70="$ffmpeg_cpu_70" \
    -v p="$tarnwick_peak" -v ep="$empty_peak" -v m="$minutes" \
    -v h="$headless_cpu" -v h70="$headless_cpu_70" -v hp="$headless_peak" 'BEGIN {
  printf "tarnwick / ffmpeg CPU, whole run:         %.3f\n", c / fc
  printf "tarnwick / ffmpeg CPU, after first shot:  %.3f  (tarnwick %.3f s a minute)\n", \
    (c - c70) / (fc - fc70), (c - c70) / (m - 70 / 60)
  printf "tarnwick / empty window peak memory:      %.2f\n", p / ep
  printf "headless / window CPU, after first shot:  %.3f  (headless %.3f s a minute)\n", \
    (h - h70) / (c - c70), (h - h70) / (m - 70 / 60)
  printf "headless / window peak memory:            %.2f\n", hp / p
}'
