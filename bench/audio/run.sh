#!/usr/bin/env bash
# Playback benchmark (not part of the test suite). Builds nothing: pass the build folder.
#   bench/audio/run.sh [BUILD_DIR] [SECONDS]
# Runs inside its own headless desktop (null sink) unless PULSE_SERVER is already set:
# 1. time from play() to the first non-silent sample in the null sink (and after a resume);
# 2. CPU seconds (user + system) and peak RSS while playing the same local 128 kbit/s MP3 live
#    stream for SECONDS (default 30) with the program's player, `mpv --no-video` and
#    `gst-launch-1.0 playbin`, one after another, and the ratios against each.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-30}
if [ -z "${PULSE_SERVER:-}" ]; then
  exec "$root/scripts/with-desktop" "$0" "$build" "$seconds"
fi
bin="$build/bin"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== latency: play() to first sound in the null sink (the player's own lines: $build/bench_audio_latency.log)"
echo "   (a resume may first play out what the sink held from before the pause)"
"$bin/bench_audio_playback" latency 5 2>"$build/bench_audio_latency.log"

"$bin/velmora_stream_server" 0 >"$work/urls" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/urls" ] && break; sleep 0.1; done
url=$(sed -n 1p "$work/urls")
echo "== ${seconds} s of playback of $url"

measure() { # NAME COMMAND...: prints "NAME user system maxrss_kb"
  local name=$1
  shift
  /usr/bin/time -f "%U %S %M" -o "$work/$name.time" "$@" >/dev/null 2>&1 || true
  read -r user sys rss < <(tail -n 1 "$work/$name.time")
  echo "$name $user $sys $rss"
}

{
  measure velmora "$bin/bench_audio_playback" play "$url" "$seconds"
  measure mpv timeout -s INT "$seconds" mpv --no-video --no-config --really-quiet "$url"
  measure gst timeout -s INT "$seconds" gst-launch-1.0 -q playbin uri="$url"
} >"$work/results"

awk '
  { cpu[$1] = $2 + $3; rss[$1] = $4; order[NR] = $1 }
  END {
    printf "%-10s %10s %12s\n", "player", "cpu (s)", "peak RSS (MB)"
    for (i = 1; i <= NR; i++) { n = order[i]; printf "%-10s %10.2f %12.1f\n", n, cpu[n], rss[n] / 1024 }
    for (i = 2; i <= NR; i++) {
      n = order[i]
      printf "velmora / %-5s cpu %.2f, peak RSS %.2f\n", n,
        (cpu[n] > 0 ? cpu["velmora"] / cpu[n] : 0), (rss[n] > 0 ? rss["velmora"] / rss[n] : 0)
    }
  }' "$work/results"
