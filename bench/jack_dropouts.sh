#!/usr/bin/env bash
# dropouts_under_load: a 440 Hz sine track played on JACK for 3 minutes (a server of the
# bench's own with real-time scheduling, the dummy driver at 256 frames a period, 44.1 kHz)
# while `stress-ng --cpu 2` keeps both cores busy; a client of the bench's own records the
# program's ports. The figure: the server's overruns while it recorded plus the breaks found
# in the recorded sine (a sample the sine's own recurrence does not predict). Goal: 0.
# Usage: jack_dropouts.sh PATH/TO/rezo77   (REZO77_BENCH_LOAD_SECONDS: another length)
set -uo pipefail
bin=${1:?usage: jack_dropouts.sh rezo77}
here=$(cd "$(dirname "$0")/.." && pwd)
helpers="$(dirname "$bin")/tests/helpers"
seconds=${REZO77_BENCH_LOAD_SECONDS:-180}
for tool in jackd jack_lsp stress-ng sox lame Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "jack_dropouts: $tool missing" >&2; exit 1; }
done

. "$here/tests/kit/own-display"
. "$here/tests/kit/tone-track"
own_work
pids=()
# The program first, then the server and the load.
trap 'own_work_cleanup; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done' EXIT

# The real window, started with Space: no controller, whose MIDI clients would join the graph.
own_display 320 1024x768x24 || { echo "jack_dropouts: no Xvfb display" >&2; exit 1; }
mkdir -p "$work/tmp" "$work/config"
export TEMP="$work/tmp" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy JACK_DEFAULT_SERVER="rezo77-bench-$$"
unset WAYLAND_DISPLAY
tone_track "$work/sine.mp3" $((seconds + 20)) 440 || { echo "jack_dropouts: no track" >&2; exit 1; }

jackd -R -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { echo "jack_dropouts: jackd -R does not start" >&2; exit 1; }

"$bin" --device JACK --jack-connect none "$work/sine.mp3" >"$work/app.log" 2>&1 &
app_pid=$!
wid=$(timeout 60 xdotool search --sync --name "REZO77 - sine" | head -1)
[ -n "$wid" ] || { echo "jack_dropouts: the window did not show the track" >&2; exit 1; }
for _ in $(seq 100); do jack_lsp | grep -q '^rezo77[^:]*:right$' && break; sleep 0.1; done
client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
[ -n "$client" ] || { echo "jack_dropouts: the program has no JACK ports" >&2; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool mousemove --window "$wid" 500 4 click 1
sleep 0.3
xdotool keydown space; sleep 0.3; xdotool keyup space
sleep 2

stress-ng --cpu 2 --timeout $((seconds + 5))s >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$helpers/rezo77-jack-record" "$client:left" "$client:right" $((seconds * 44100)) \
  "$work/out.wav" >"$work/record.log" 2>&1 || { echo "jack_dropouts: recording failed" >&2; exit 1; }
xruns=$(sed -n 's/^xruns //p' "$work/record.log")

breaks=$(python3 - "$work/out.wav" <<'PY'
import array, math, sys
data = open(sys.argv[1], "rb").read()
a = array.array("h"); a.frombytes(data[44:44 + (len(data) - 44) // 4 * 4])
left = a[0::2]
if max((abs(x) for x in left), default=0) < 4000: sys.exit("the sine did not play")
c = 2 * math.cos(2 * math.pi * 440 / 44100)
# A sine obeys x[n] = c x[n-1] - x[n-2]; the coded track misses it by a few steps, a break
# (a period left out or played twice, a stale ring) by thousands. Breaks closer than 10 ms
# count once.
breaks, last = 0, -10**9
for n in range(2, len(left)):
    if abs(left[n] - (c * left[n - 1] - left[n - 2])) > 300:
        if n - last > 441: breaks += 1
        last = n
print(breaks)
PY
) || { echo "jack_dropouts: $breaks" >&2; exit 1; }
# Whose period ran late, as the server tells it: the program's client or another one.
ours=$(grep -c "client = $client was not finished" "$work/jackd.log")
echo "# jack_dropouts: $xruns overruns ($ours with the program's client late), $breaks breaks" \
  "in $seconds s under stress-ng --cpu 2"
sed -n 's/.*client = \(.*\) was not finished.*/# jack_dropouts: late: \1/p' "$work/jackd.log" | sort | uniq -c
rtprio=$(ps -L -o cls= -p "$app_pid" | grep -cE 'FF|RR')
echo "# jack_dropouts: $rtprio of the program's threads at real-time priority"
echo "figure dropouts_under_load $((xruns + breaks)) dropouts"
kill -TERM "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
