#!/usr/bin/env bash
# Whole-program benchmark of profiles: four profiles capturing side by side without a
# display (tarnwick --headless --profile NAME), each from the test camera at a shot every
# 5 seconds into its own folder, beside one profile doing the same alone for the same time.
# CPU and peak memory of each run; run it without nice, so that the figures are fair.
#
#   bench/run-profiles.sh [build-folder] [minutes]
set -euo pipefail

build=${1:-build}
minutes=${2:-3}
seconds=$((minutes * 60))
settle=30
((seconds > settle)) || { echo "run at least 1 minute" >&2; exit 1; }
tarnwick="$build/src/tarnwick"
[[ -x "$tarnwick" ]] || { echo "missing $tarnwick: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir -p "$work/config/Quorvan"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
profiles=(alone one two three four)
for profile in "${profiles[@]}"; do
  mkdir -p "$work/shots/$profile"
  printf '[Tarnwick]\nCamera=test\nOftenIndex=1\nPath=%s/\n' "$work/shots/$profile" \
    > "$work/config/Quorvan/Tarnwick-$profile.ini"
done

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system) of a running process.
cpu_of() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
# Peak resident memory in MiB.
peak_of() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# GStreamer's first scan of its plugins goes into the cache before anything is measured.
"$tarnwick" --list-cameras > /dev/null

declare -A pid settled cpu peak
# Runs the named profiles side by side for the measured time and reads each.
run() {
  for profile in "$@"; do
    "$tarnwick" --headless --profile "$profile" 2> "$work/$profile.log" &
    pid[$profile]=$!
  done
  # A second reading once each has started leaves out start-up: what a long run costs.
  sleep "$settle"
  for profile in "$@"; do settled[$profile]=$(cpu_of "${pid[$profile]}"); done
  sleep $((seconds - settle))
  for profile in "$@"; do
    cpu[$profile]=$(cpu_of "${pid[$profile]}")
    peak[$profile]=$(peak_of "${pid[$profile]}")
  done
  for profile in "$@"; do kill -TERM "${pid[$profile]}"; done
  for profile in "$@"; do wait "${pid[$profile]}"; done
}

run alone
run one two three four

printf '%-26s %8s %14s %10s %7s\n' "${minutes} min, a shot every 5 s" "CPU s" "CPU s a minute" "peak MiB" "shots"
for profile in "${profiles[@]}"; do
  shots=$(find "$work/shots/$profile" -name 'SS *' | wc -l)
  steady=$(awk -v c="${cpu[$profile]}" -v s="${settled[$profile]}" -v t=$((seconds - settle)) \
    'BEGIN { printf "%.3f", (c - s) * 60 / t }')
  label="profile $profile"
  [[ $profile == alone ]] && label="one profile alone"
  printf '%-26s %8s %14s %10s %7s\n' "$label" "${cpu[$profile]}" "$steady" "${peak[$profile]}" "$shots"
done
awk -v a="${cpu[alone]}" -v as="${settled[alone]}" -v ap="${peak[alone]}" -v t=$((seconds - settle)) \
    -v c="${cpu[one]} ${cpu[two]} ${cpu[three]} ${cpu[four]}" \
    -v s="${settled[one]} ${settled[two]} ${settled[three]} ${settled[four]}" \
    -v p="${peak[one]} ${peak[two]} ${peak[three]} ${peak[four]}" 'BEGIN {
  split(c, cs); split(s, ss); split(p, ps)
  for (i = 1; i <= 4; i++) { total += cs[i]; steady += cs[i] - ss[i]; memory += ps[i] }
  printf "each of four / alone, CPU after start-up:   %.2f\n", (steady / 4) / (a - as)
  printf "each of four / alone, peak memory:          %.2f\n", (memory / 4) / ap
  printf "four together, share of one core:          %.1f %%\n", steady / t * 100
  printf "four together, peak memory:                 %.1f MiB\n", memory
}'
