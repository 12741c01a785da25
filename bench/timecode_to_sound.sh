#!/usr/bin/env bash
# timecode_to_sound_ms: a step of the record's speed (1.0 to 0.9 and back, 40 steps spread
# over the periods' frames) played into the program's timecode inputs by a JACK client of the
# bench's own, to the first output frame where the 441 Hz tone the deck plays leaves its own
# continuation; on a server of the bench's own (dummy driver, 256 frames, 44.1 kHz), the
# program in relative mode. Both sides meet on the server's frame times, so the figure is the
# program's own: the decoder's detection, the period it renders with the new speed, and the
# mixer's 2.9 ms ramp until the tone visibly departs. Negative: the new speed is heard from
# the start of the period in which the step came. Median and 99th percentile.
# Goal: within one period plus 1 ms (6.8 ms at 256 frames).
# Usage: timecode_to_sound.sh PATH/TO/rezo77
set -uo pipefail
export REZO77_DEBUG=1
bin=${1:?usage: timecode_to_sound.sh rezo77}
here=$(cd "$(dirname "$0")/.." && pwd)
helpers="$(dirname "$bin")/tests/helpers"
for tool in jackd jack_lsp sox lame; do
  command -v "$tool" >/dev/null || { echo "timecode_to_sound: $tool missing" >&2; exit 1; }
done

. "$here/tests/kit/own-display"
. "$here/tests/kit/tone-track"
own_work
pids=()
trap 'own_work_cleanup; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done' EXIT

mkdir -p "$work/tmp" "$work/config"
export TEMP="$work/tmp" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy JACK_DEFAULT_SERVER="rezo77-bench-timecode-$$"
tone_track "$work/tone.mp3" 60 441 || { echo "timecode_to_sound: no track" >&2; exit 1; }
printf 'timecode_mode note 1 0x0c\nport only-through-the-virtual-port\n' >"$work/mode.map"
steps=()
speed=0.9
for k in $(seq 0 39); do
  steps+=(change "$(awk -v k="$k" 'BEGIN { printf "%.6f", 2 + 0.4 * k + 0.000137 * k }')" "$speed" 0)
  [ "$speed" = 0.9 ] && speed=1.0 || speed=0.9
done
"$helpers/rezo77-timecode-press" serato_2a 44100 18.5 30 1.0 "${steps[@]}" "$work/record" ||
  { echo "timecode_to_sound: cannot press the record" >&2; exit 1; }

jackd --no-realtime -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { echo "timecode_to_sound: jackd does not start" >&2; exit 1; }

"$bin" --device JACK --jack-connect none --timecode serato_2a --timecode-input jack:none \
  --controller "$work/mode.map" "$work/tone.mp3" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 600); do grep -q "Header found" "$work/app.log" && break; sleep 0.1; done
for _ in $(seq 100); do jack_lsp | grep -q '^rezo77[^:]*:timecode_right$' && break; sleep 0.1; done
client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
[ -n "$client" ] || { echo "timecode_to_sound: the program's ports are missing" >&2; exit 1; }
printf '90 0c 7f\n80 0c 00\n' | "$helpers/rezo77-midi-send" REZO77:REZO77 >/dev/null 2>&1 ||
  { echo "timecode_to_sound: the mode was not sent" >&2; exit 1; }
sleep 0.3
"$helpers/rezo77-jack-turntable" "$work/record.f32" "$client:timecode_left" \
  "$client:timecode_right" "$client:left" "$client:right" "$work/out.wav" >"$work/turntable.log" 2>&1 ||
  { echo "timecode_to_sound: $(cat "$work/turntable.log")" >&2; exit 1; }
kill -TERM "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
[ -n "${REZO77_BENCH_KEEP:-}" ] && cp "$work/out.wav" "$work/record.truth" "$REZO77_BENCH_KEEP/"
python3 - "$work/out.wav" "$work/record.truth" "$(sed -n 's/^xruns //p' "$work/turntable.log")" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
rate = struct.unpack("<I", data[24:28])[0]
out = struct.unpack("<%dh" % ((len(data) - 44) // 2), data[44:])[0::2]
raw = open(sys.argv[2], "rb").read()
speed = struct.unpack("<%df" % (len(raw) // 4), raw)[0::2]
steps = [i for i in range(1, len(speed)) if speed[i] != speed[i - 1]]
ms = []
for s in steps:
    # The tone before the step: a least-squares sine at the old speed's pitch.
    w = 2 * math.pi * 441 * speed[s - 1] / rate
    a, b = s - 4000, s - 600
    ss = sc = cc = ys = yc = 0.0
    for n in range(a, b):
        sn, cn = math.sin(w * n), math.cos(w * n)
        ss += sn * sn; sc += sn * cn; cc += cn * cn; ys += out[n] * sn; yc += out[n] * cn
    det = ss * cc - sc * sc
    p, q = (ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det
    amp = math.hypot(p, q)
    if amp < 1000: continue
    miss = [n for n in range(a, b) if abs(out[n] - p * math.sin(w * n) - q * math.cos(w * n)) > 0.05 * amp]
    if len(miss) > 10: continue  # the tone was not steady before this step (an overrun)
    for n in range(b, s + 3000):
        if all(abs(out[m] - p * math.sin(w * m) - q * math.cos(w * m)) > 0.05 * amp for m in (n, n + 1, n + 2)):
            ms.append((n - s) * 1000.0 / rate)
            break
if len(ms) < len(steps) // 2:
    sys.exit("timecode_to_sound: only %d of %d steps measured" % (len(ms), len(steps)))
ms.sort()
def pct(p): return ms[min(len(ms) - 1, int(round(p / 100 * (len(ms) - 1))))]
print("# timecode_to_sound: %d steps, min %.2f ms, max %.2f ms, %s overruns" % (len(ms), ms[0], ms[-1], sys.argv[3]))
print("figure timecode_to_sound_ms_p50 %.2f ms" % pct(50))
print("figure timecode_to_sound_ms_p99 %.2f ms" % pct(99))
PY
