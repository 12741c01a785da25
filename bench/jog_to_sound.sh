#!/usr/bin/env bash
# jog_to_sound_ms: a touch of the jog wheel sent into the program's MIDI port by a JACK client
# of the bench's own at the first frame of a period (a server of the bench's own: dummy
# driver, 256 frames, 44.1 kHz), to the first output frame where the steady 440 Hz tone the
# deck plays leaves its own continuation (the hand holds the record: the speed changes).
# Median and 99th percentile over 200 messages. Goal: p99 at most 8 ms.
# Usage: jog_to_sound.sh PATH/TO/rezo77   (REZO77_BENCH_JOGS: another count)
set -uo pipefail
# The load is watched for by its debug texts on stderr.
export REZO77_DEBUG=1
bin=${1:?usage: jog_to_sound.sh rezo77}
here=$(cd "$(dirname "$0")/.." && pwd)
helpers="$(dirname "$bin")/tests/helpers"
count=${REZO77_BENCH_JOGS:-200}
for tool in jackd jack_lsp sox lame; do
  command -v "$tool" >/dev/null || { echo "jog_to_sound: $tool missing" >&2; exit 1; }
done

. "$here/tests/kit/own-display"
. "$here/tests/kit/tone-track"
own_work
pids=()
# The program first, then the server and the load.
trap 'own_work_cleanup; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done' EXIT

mkdir -p "$work/tmp" "$work/config"
export TEMP="$work/tmp" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy JACK_DEFAULT_SERVER="rezo77-bench-jog-$$"
tone_track "$work/tone.mp3" 600 440 || { echo "jog_to_sound: no track" >&2; exit 1; }
printf '%s\n' "start note 1 0x0b" "jog_touch note 1 0x36" "jog_turn cc-rel64 1 0x21 ticks=360" \
  "port only-through-the-virtual-port" >"$work/jog.map"

jackd --no-realtime -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { echo "jog_to_sound: jackd does not start" >&2; exit 1; }

"$bin" --device JACK --jack-connect none --controller "$work/jog.map" "$work/tone.mp3" \
  >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 600); do grep -q "Header found" "$work/app.log" && break; sleep 0.1; done
for _ in $(seq 100); do jack_lsp | grep -q '^rezo77[^:]*:left$' && break; sleep 0.1; done
client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
midi=$(jack_lsp | grep -m1 '^REZO77:')
[ -n "$client" ] && [ -n "$midi" ] || { echo "jog_to_sound: the program's ports are missing" >&2; exit 1; }
printf '90 0b 7f\n80 0b 00\n' | "$helpers/rezo77-midi-send" REZO77:REZO77 >/dev/null 2>&1 ||
  { echo "jog_to_sound: Start was not sent" >&2; exit 1; }
sleep 1
"$helpers/rezo77-jog-probe" "$midi" "$client:left" "$count" 440 >"$work/probe.out" \
  2>"$work/probe.log" || { echo "jog_to_sound: $(cat "$work/probe.log")" >&2; exit 1; }
python3 - "$work/probe.out" <<'PY'
import sys
ms = sorted(float(l.split()[1]) for l in open(sys.argv[1]) if l.startswith("latency_ms"))
def pct(p): return ms[min(len(ms) - 1, int(round(p / 100 * (len(ms) - 1))))]
print("# jog_to_sound: %d messages, min %.2f ms, max %.2f ms" % (len(ms), ms[0], ms[-1]))
print("figure jog_to_sound_ms_p50 %.2f ms" % pct(50))
print("figure jog_to_sound_ms_p99 %.2f ms" % pct(99))
PY
kill -TERM "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
