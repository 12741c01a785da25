#!/usr/bin/env bash
# A timecode record steers the deck end to end, on a JACK server of this test's own (the dummy
# driver, 44.1 kHz, 1024 frames a period). The program plays a track whose left channel is a
# 441 Hz tone (its pitch is the deck's speed) and whose right channel glides up 20 Hz a second
# from 200 Hz (its pitch at a speed tells the track's place); it runs with --timecode and its
# JACK inputs. A client of the test's own plays a generated record into those inputs and
# records the program's outputs in the same periods. For each case of the table (format,
# mode, the record's speed and place, a lifted needle) the recording must play at the
# record's speed, at the record's place in absolute mode (not there in relative mode), be
# silent while the needle is up, and stay silent in internal mode (the motor is off). The
# place may lag the record by a period that an overrun of the busy machine lost.
# Skips (77) only when jackd cannot start.
set -uo pipefail
export REZO77_DEBUG=1
bin=${REZO77_BINARY:?}
helpers="$(dirname "$bin")/tests/helpers"
send="$helpers/rezo77-midi-send"
turntable="$helpers/rezo77-jack-turntable"
press="$helpers/rezo77-timecode-press"
for tool in "$send" "$turntable" "$press"; do
  [ -x "$tool" ] || { echo "FAIL: the test helpers are not built ($tool)"; exit 1; }
done
command -v jackd >/dev/null || { echo "skip: jackd missing"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" | tail -40; done
  exit 1
}
wait_for() {
  for _ in $(seq 600); do grep -qF "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  fail "no \"$2\" in $(basename "$1")"
}

python3 - "$work/track.wav" <<'PY' || fail "cannot make the track"
import math, struct, sys, wave
rate, seconds = 44100, 60
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
frames = bytearray()
for i in range(rate * seconds):
    t = i / rate
    left = 0.4 * math.sin(2 * math.pi * 441 * t)
    right = 0.4 * math.sin(2 * math.pi * (200 * t + 10 * t * t))
    frames += struct.pack("<hh", int(left * 32767), int(right * 32767))
w.writeframes(bytes(frames))
w.close()
PY
lame --quiet -b 320 "$work/track.wav" "$work/track.mp3" || fail "cannot encode the track"
printf 'timecode_mode note 1 0x0c\nport only-through-the-virtual-port\n' >"$work/mode.map"
mkdir -p "$work/tmp" "$work/config"

export JACK_DEFAULT_SERVER="rezo77-timecode-$$"
jackd --no-realtime -d dummy -r 44100 -p 1024 >"$work/jackd.log" 2>&1 &
server=$!
pids+=($server)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
if ! jack_lsp >/dev/null 2>&1; then
  echo "skip: jackd does not start here"; sed 's/^/  jackd: /' "$work/jackd.log"; exit 77
fi

# name format mode speed start [drop AT TO LIFT]: six seconds of record each.
cases=(
  "forward serato_2a absolute 1.0 20"
  "faster traktor_a absolute 1.08 35"
  "reversed serato_2b absolute -1.0 40"
  "relative serato_cd relative 1.0 20"
  "lifted traktor_b absolute 1.0 10 drop 3.0 30 0.6"
  "internal serato_2a internal 1.0 20"
)
for row in "${cases[@]}"; do
  set -- $row
  name=$1 format=$2 mode=$3 speed=$4 start=$5
  shift 5
  rm -f "$work"/*.log "$work/out.wav"
  "$press" "$format" 44100 6 "$start" "$speed" "$@" "$work/record" ||
    fail "$name: cannot press the record"
  # The first case takes the inputs' default: the first two physical capture ports (the dummy
  # driver's silence, which JACK sums with the test's record); the others none.
  input=(--timecode-input jack:none)
  [ "$name" = forward ] && input=()
  XDG_CONFIG_HOME="$work/config" TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen \
    SDL_AUDIODRIVER=dummy "$bin" --device jack --jack-connect none --timecode "$format" \
    "${input[@]}" --controller "$work/mode.map" "$work/track.mp3" >"$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
  wait_for "$work/app.log" "Header found"
  for _ in $(seq 100); do jack_lsp | grep -q '^rezo77[^:]*:timecode_right$' && break; sleep 0.1; done
  client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
  [ -n "$client" ] || fail "$name: no ports of the program"
  jack_lsp | grep -q "^$client:timecode_left\$" || fail "$name: no timecode input ports"
  capture=$(jack_lsp -c "$client:timecode_right" | grep -c '^   system:capture_2$')
  if [ "$name" = forward ]; then
    [ "$capture" = 1 ] || fail "$name: the inputs are not on the first physical capture ports"
  else
    [ "$capture" = 0 ] || fail "$name: connected despite jack:none"
  fi
  presses=0
  [ "$mode" = relative ] && presses=1
  [ "$mode" = internal ] && presses=2
  for _ in $(seq $presses); do
    printf '90 0c 7f\n80 0c 00\n' | "$send" REZO77:REZO77 >"$work/send.log" 2>&1 ||
      fail "$name: the mode was not sent"
    sleep 0.3
  done
  "$turntable" "$work/record.f32" "$client:timecode_left" "$client:timecode_right" \
    "$client:left" "$client:right" "$work/out.wav" >"$work/turntable.log" 2>&1 ||
    fail "$name: the record was not played and recorded"
  kill -TERM "$app"
  wait "$app"

  python3 - "$work/out.wav" "$work/record.truth" "$mode" <<'PY' || fail "$name: the deck did not follow the record"
import math, struct, sys
data = open(sys.argv[1], "rb").read()
rate = struct.unpack("<I", data[24:28])[0]
pcm = struct.unpack("<%dh" % ((len(data) - 44) // 2), data[44:])
left, right = pcm[0::2], pcm[1::2]
raw = open(sys.argv[2], "rb").read()
truth = struct.unpack("<%df" % (len(raw) // 4), raw)
speed, place = truth[0::2], truth[1::2]
mode = sys.argv[3]

# The median of the periods between upward zero crossings: immune to the odd cycle that a
# busy machine's overrun breaks.
def hz(ch, a, b):
    ups = [i - 1 + ch[i - 1] / (ch[i - 1] - ch[i]) for i in range(a + 1, b) if ch[i - 1] < 0 <= ch[i]]
    periods = sorted(y - x for x, y in zip(ups, ups[1:]))
    return rate / periods[len(periods) // 2] if len(periods) > 2 else 0.0

def rms(ch, a, b):
    return math.sqrt(sum(x * x for x in ch[a:b]) / (b - a))

bad = []
window = int(0.1 * rate)
# From one second in (the deck's ticks have taken the record's place) to the end, every
# quarter second; windows that touch a lifted needle or its first second back are left out.
for k in range(4, 23):
    a = int(k * 0.25 * rate)
    b = a + window
    if b >= len(left): break
    span = range(max(0, a - rate), b)
    lifted = any(math.isnan(place[i]) for i in range(a - 2048, b + 2048) if 0 <= i < len(place))
    recent = any(math.isnan(place[i]) for i in range(max(0, a - rate), a, 256))
    level = rms(left, a, b)
    if lifted:
        if any(math.isnan(place[i]) for i in range(a - 4096, a)) and level > 100:
            bad.append("%.2f s: sound %.0f rms while the needle is up" % (a / rate, level))
        continue
    if recent: continue
    if mode == "internal":
        if level > 100: bad.append("%.2f s: internal mode plays the record (%.0f rms)" % (a / rate, level))
        continue
    v = sum(speed[a:b]) / (b - a)
    f = hz(left, a, b)
    if abs(f - 441 * abs(v)) > 441 * abs(v) * 0.002:
        bad.append("%.2f s: %.2f Hz, not %.2f Hz (speed %.3f)" % (a / rate, f, 441 * abs(v), v))
        continue
    at = (hz(right, a, b) / abs(v) - 200) / 20
    want = place[(a + b) // 2]
    if mode == "absolute" and abs(at - want) > 0.08:
        bad.append("%.2f s: the track at %.3f s, the record at %.3f s" % (a / rate, at, want))
    if mode == "relative" and abs(at - want) < 2:
        bad.append("%.2f s: relative mode took the record's place %.3f s" % (a / rate, want))
    print("%.2f s: speed %.4f (record %.4f), track at %.3f s, record at %.3f s" % (a / rate, f / 441, v, at, want))
if bad: sys.exit("\n".join(bad))
PY
  echo "$name ($format, $mode): ok"
done
echo "ok"
