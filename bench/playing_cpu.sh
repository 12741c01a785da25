#!/usr/bin/env bash
# playing_cpu_percent: the real window under Xvfb playing the demo record for 10 s, the
# program's own CPU time (all its threads: window, deck tick, mixer) over that wall time.
# jack_playing_cpu_percent (with `jack`): the same with the output on JACK, a server of the
# bench's own (dummy driver, 256 frames a period, 44.1 kHz).
# timecode_playing_cpu_percent (with `timecode`): on JACK as above, the record ruled by a
# serato_2a timecode record that a client of the bench's own plays into the program's inputs
# (absolute mode, so the decoder, the steering and the caption all run). Goal: under 3 %.
# Usage: playing_cpu.sh PATH/TO/rezo77 [jack|timecode]
set -uo pipefail
bin=${1:?usage: playing_cpu.sh rezo77 [jack|timecode]}
output=${2:-sdl}
here=$(cd "$(dirname "$0")/.." && pwd)
track="$here/resources/demo.mp3"
seconds=${REZO77_BENCH_SECONDS:-10}
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "playing_cpu: $tool missing" >&2; exit 1; }
done
[ -f "$track" ] || { echo "playing_cpu: no $track" >&2; exit 1; }

. "$here/tests/kit/own-display"
own_work

own_display 300 1024x768x24 || { echo "playing_cpu: no Xvfb display" >&2; exit 1; }

mkdir -p "$work/tmp" "$work/config"
export TEMP="$work/tmp" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY
figure=playing_cpu_percent
args=()
if [ "$output" = jack ] || [ "$output" = timecode ]; then
  figure=jack_playing_cpu_percent
  export JACK_DEFAULT_SERVER="rezo77-bench-$$"
  jackd --no-realtime -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  trap 'own_work_cleanup; kill $jackd_pid 2>/dev/null; wait $jackd_pid 2>/dev/null' EXIT
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
  jack_lsp >/dev/null 2>&1 || { echo "playing_cpu: jackd does not start" >&2; exit 1; }
  args=(--device JACK)
fi
helpers="$(dirname "$bin")/tests/helpers"
if [ "$output" = timecode ]; then
  figure=timecode_playing_cpu_percent
  args+=(--timecode serato_2a --timecode-input jack:none)
  "$helpers/rezo77-timecode-press" serato_2a 44100 $((seconds + 8)) 1 1.0 "$work/record" ||
    { echo "playing_cpu: cannot press the record" >&2; exit 1; }
fi
REZO77_DEBUG=1 "$bin" "${args[@]}" "$track" >"$work/app.log" 2>&1 &
app_pid=$!
wid=$(timeout 30 xdotool search --sync --name "REZO77 - demo" | head -1)
[ -n "$wid" ] || { echo "playing_cpu: the window did not show the track" >&2; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool mousemove --window "$wid" 500 4 click 1
sleep 0.3
if [ "$output" = timecode ]; then
  # The record plays (and its client records the program's ports, for the check below).
  client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
  "$helpers/rezo77-jack-turntable" "$work/record.f32" "$client:timecode_left" \
    "$client:timecode_right" "$client:left" "$client:right" "$work/out.wav" >"$work/turntable.log" 2>&1 &
  turntable_pid=$!
  sleep 1.5
else
  xdotool keydown space; sleep 0.3; xdotool keyup space
fi
sleep 1

# utime + stime of the whole process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N); c0=$(cpu_ticks)
sleep "$seconds"
t1=$(date +%s.%N); c1=$(cpu_ticks)
kill -0 "$app_pid" 2>/dev/null || { echo "playing_cpu: the program ended" >&2; exit 1; }
# It played: what the disk driver wrote is not silent.
played="$work/out.raw"
if [ "$output" = timecode ]; then
  played="$work/out.wav"
  wait "$turntable_pid" || { echo "playing_cpu: $(cat "$work/turntable.log")" >&2; exit 1; }
elif [ "$output" = jack ]; then
  # A client of the bench's own listens to the program's ports for a second (its CPU is its own).
  played="$work/out.wav"
  client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
  "$(dirname "$bin")/tests/helpers/rezo77-jack-record" "$client:left" "$client:right" 44100 \
    "$played" >/dev/null 2>&1 || { echo "playing_cpu: cannot listen to the JACK ports" >&2; exit 1; }
fi
python3 - "$played" <<'PY' || { echo "playing_cpu: the record did not play" >&2; exit 1; }
import array, sys
a = array.array('h'); data = open(sys.argv[1], 'rb').read(); a.frombytes(data[:len(data) // 2 * 2])
sys.exit(0 if max((abs(x) for x in a), default=0) > 1000 else 1)
PY
[ "$output" = timecode ] && echo "# timecode: $(grep -c '^Timecode: the track goes' "$work/app.log") jumps to the record's place"
awk -v figure="$figure" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
  'BEGIN { printf "figure %s %.2f %%\n", figure, (c1 - c0) / hz / (t1 - t0) * 100 }'
kill -TERM "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
