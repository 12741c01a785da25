#!/usr/bin/env bash
# The JACK output end to end, on servers of this test's own (the dummy driver, 1024 frames a
# period: without real-time scheduling on a busy machine shorter ones overrun) at 44.1, 48 and 96 kHz: the program chooses "JACK (default server)" by --device,
# plays a 440 Hz track (44.1 kHz) started through its MIDI port, and a JACK client of the
# test's own records its two output ports: a 440 Hz tone at the server's rate, whatever the
# rate. Its ports go to the first two playback ports, to the ones --jack-connect names, or to
# none. --record writes at the server's rate. A touch of the controller's jog wheel (the hand
# holds the record) is heard within the period after the one it was sent in, never a tick
# later. Then the server goes away: the program says so
# and plays on in silence (its recording keeps growing) until it is closed.
# Skips (77) only when jackd cannot start.
set -uo pipefail
# The load is watched for by its debug texts on stderr.
export REZO77_DEBUG=1
bin=${REZO77_BINARY:?}
. "${REZO77_SOURCE_DIR:?}/tests/kit/tone-track"
helpers="$(dirname "$bin")/tests/helpers"
send="$helpers/rezo77-midi-send"
record="$helpers/rezo77-jack-record"
probe="$helpers/rezo77-jog-probe"
[ -x "$send" ] && [ -x "$record" ] && [ -x "$probe" ] || { echo "FAIL: the test helpers are not built"; exit 1; }
command -v jackd >/dev/null || { echo "skip: jackd missing"; exit 77; }

work=$(mktemp -d)
pids=()
servers=()
# The clients first, then the servers: a server that ends with clients going away under it may
# leave its name in JACK's registry of servers, which holds eight.
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${servers[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f"; done
  exit 1
}
# Waits up to 20 s for a text in a file.
wait_for() {
  for _ in $(seq 400); do grep -qF "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  fail "no \"$2\" in $(basename "$1")"
}

tone_track "$work/tone.mp3" 30 440 192 || fail "cannot make the tone"
# Start on the controller's button, through the program's own MIDI port only.
printf 'start note 1 0x0b\njog_touch note 1 0x36\nport only-through-the-virtual-port\n' \
  >"$work/start.map"
mkdir -p "$work/tmp" "$work/config"

# rate: the server's; the recorded tone must be 440 Hz at it. connect: --jack-connect's value
# ("-": not given); left, right: the ports the program's two outputs are connected to then.
while IFS='|' read -r rate connect left right; do
  export JACK_DEFAULT_SERVER="rezo77-test-$$-$rate"
  rm -f "$work"/*.log "$work"/*.wav.rec "$work/set.wav" "$work/ports.wav"
  jackd --no-realtime -d dummy -r "$rate" -p 1024 >"$work/jackd.log" 2>&1 &
  server=$!
  servers+=($server)
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
  if ! jack_lsp >/dev/null 2>&1; then
    echo "skip: jackd does not start here"; sed 's/^/  jackd: /' "$work/jackd.log"; exit 77
  fi

  how=()
  [ "$connect" != - ] && how=(--jack-connect "$connect")
  XDG_CONFIG_HOME="$work/config" TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen \
    SDL_AUDIODRIVER=dummy "$bin" --device jack "${how[@]}" --record "$work/set.wav" \
    --controller "$work/start.map" "$work/tone.mp3" >"$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
  wait_for "$work/app.log" "Header found"
  for _ in $(seq 100); do jack_lsp | grep -q '^rezo77[^:]*:right$' && break; sleep 0.1; done
  client=$(jack_lsp | sed -n 's/^\(rezo77[^:]*\):left$/\1/p' | head -1)
  [ -n "$client" ] || fail "at $rate Hz: no output ports of the program"
  for side in left right; do
    want=${!side}
    # The ports exist before the program connects them: look again for a few seconds.
    for _ in $(seq 50); do
      got=$(jack_lsp -c "$client:$side" | sed -n 's/^   //p' | tr '\n' ' ' | sed 's/ $//')
      [ "$got" = "$want" ] && break
      sleep 0.1
    done
    [ "$got" = "$want" ] || fail "at $rate Hz, $connect: $side goes to '$got', not '$want'"
  done
  printf '90 0b 7f\n80 0b 00\n' | "$send" REZO77:REZO77 >"$work/send.log" 2>&1 ||
    fail "at $rate Hz: Start was not sent"
  sleep 1.5  # the motor reaches its speed
  "$record" "$client:left" "$client:right" $((rate * 2)) "$work/ports.wav" >"$work/record.log" 2>&1 ||
    fail "at $rate Hz: the ports were not recorded"

  python3 - "$work/ports.wav" "$rate" <<'PY' || fail "at $rate Hz: the ports did not play the tone"
import struct, sys
data = open(sys.argv[1], "rb").read()
rate = struct.unpack("<I", data[24:28])[0]
if rate != int(sys.argv[2]): sys.exit("recorded at %d Hz" % rate)
s = struct.unpack("<%dh" % ((len(data) - 44) // 2), data[44:])
for name, ch in (("left", s[0::2]), ("right", s[1::2])):
    if max(abs(x) for x in ch) < 4000: sys.exit(name + ": no tone")
    # Upward zero crossings, placed between samples; the median period is immune to the odd
    # cycle a busy machine's overrun breaks.
    ups = [i - 1 + ch[i - 1] / (ch[i - 1] - ch[i]) for i in range(1, len(ch)) if ch[i - 1] < 0 <= ch[i]]
    periods = sorted(b - a for a, b in zip(ups, ups[1:]))
    hz = rate / periods[len(periods) // 2]
    print("%s: %.2f Hz" % (name, hz))
    if abs(hz - 440) > 0.5: sys.exit("%s plays %.2f Hz, not 440" % (name, hz))
PY

  if [ "$rate" = 44100 ]; then
    # Ten touches, each sent at the start of a period: the sound stops following the tone
    # within the next period (1024 frames) and the ramp's first frames.
    "$probe" REZO77:REZO77 "$client:left" 10 440 >"$work/probe.out" 2>"$work/probe.log" ||
      fail "the jog wheel's touches were not heard"
    awk -v rate="$rate" '/^latency_ms/ { f = $2 * rate / 1000; if (f > 1024 + 64) late = late " " f }
      END { if (late != "") { print "heard late (frames):" late; exit 1 } }' "$work/probe.out" ||
      fail "a touch of the jog wheel waited for more than the next period"
  fi

  # The server goes away: said once, and the program plays on in silence.
  kill "$server"; wait "$server" 2>/dev/null
  wait_for "$work/app.log" "sound: the output device is gone; playing on in silence"
  size1=$(stat -c %s "$work/set.wav")
  sleep 1
  kill -0 "$app" 2>/dev/null || fail "at $rate Hz: the program ended when the server went"
  size2=$(stat -c %s "$work/set.wav")
  [ "$size2" -gt "$size1" ] || fail "at $rate Hz: the recording stopped moving after the loss"
  kill -TERM "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "at $rate Hz: the program hangs at close after the loss"
  wait "$app"
  python3 - "$work/set.wav" "$rate" <<'PY' || fail "at $rate Hz: --record is not at the server's rate"
import struct, sys
rate, = struct.unpack("<I", open(sys.argv[1], "rb").read(44)[24:28])
if rate != int(sys.argv[2]): sys.exit("the recording says %d Hz" % rate)
PY
  echo "$rate Hz: ok"
done <<EOF2
44100|none||
48000|-|system:playback_1|system:playback_2
96000|system:playback_2,system:playback_1|system:playback_2|system:playback_1
EOF2
echo "ok"
