#!/usr/bin/env bash
# A controller through a real MIDI port: a JACK server with the dummy driver, a stand-in
# controller (rezo77-midi-send) plugged in while `rezo77 --learn-controller` listens, mapped by
# its dialogue (a press of a bound button said, the buttons' lights learnt),
# then the real program (offscreen window, SDL's disk driver) played with the shipped generic
# mapping as it ships (every input): the stand-in plugged in, which the program connects to
# its virtual input "REZO77", and connected there by the user too, as the docs say. Start, the
# touched wheel holding the record (silence), turning it 6 counts of 360 every 33 ms (a
# 440 Hz tone heard at about 293 Hz), let go (440 Hz again): every message heard once.
# Skips (77) only when jackd cannot start.
set -uo pipefail
bin=${REZO77_BINARY:?}
send="$(dirname "$bin")/tests/helpers/rezo77-midi-send"
[ -x "$send" ] || { echo "FAIL: $send not built"; exit 1; }
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/own-jack"
. "$src/tests/kit/tone-track"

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
  for f in "$work"/*.log "$work"/*.out; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f"; done
  exit 1
}
export REZO77_DEBUG=1  # "Header found", waited for below, is a debug text
own_jack "$work/jackd.log"

# ---- --learn-controller, with the stand-in controller on a port of its own -------------------
mkfifo "$work/learn.in" "$work/send.in"
exec 8<>"$work/learn.in"
"$bin" --learn-controller "$work/learnt.map" <&8 >"$work/learn.out" 2>&1 &
learn=$!
pids+=($learn)
wait_for "$work/learn.out" "Touch the jog wheel"
grep -qxF 'Listening to: the virtual port "REZO77" (no controller found yet: plug one in, or connect it to that port).' \
  "$work/learn.out" || fail "the virtual port alone is not named as such"
# The controller is plugged in while it listens: the next rescan (once a second) opens it.
exec 7<>"$work/send.in"
"$send" --virtual "test controller" <&7 >"$work/send.log" 2>&1 &
learn_sender=$!
pids+=($learn_sender)
for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -qF "test controller" && break; sleep 0.1; done
sleep 2.5
printf '90 36 7f\nwait 0.1\n80 36 00\n' >&7
wait_for "$work/learn.out" "Turn it clockwise"
for _ in $(seq 20); do printf 'b0 21 52\nwait 0.033\n' >&7; done
wait_for "$work/learn.out" "for Start"
# The touch sensor is bound already: said, and the step waits for another button.
printf '90 36 7f\nwait 0.1\n80 36 00\n' >&7
wait_for "$work/learn.out" "That button is bound already, to jog_touch"
printf '90 0b 7f\nwait 0.1\n80 0b 00\n' >&7
wait_for "$work/learn.out" "for Cue."
for _ in $(seq 16); do echo >&8; sleep 0.05; done  # Enter skips the rest
for _ in $(seq 100); do kill -0 "$learn" 2>/dev/null || break; sleep 0.1; done
wait "$learn"; code=$?
[ "$code" -eq 0 ] || fail "--learn-controller ended with $code"
cat "$work/learnt.map"
grep -qx "jog_turn cc-rel64 1 0x21 ticks=360" "$work/learnt.map" || fail "no wheel learnt"
grep -qx "jog_touch note 1 0x36" "$work/learnt.map" || fail "no touch learnt"
grep -qx "start note 1 0x0b light=11" "$work/learnt.map" || fail "no Start learnt with its light"
exec 7>&- 8>&-
kill "$learn_sender"; wait "$learn_sender" 2>/dev/null

# ---- the deck played through the virtual port "REZO77" ----------------------------------------
tone_track "$work/tone.mp3" 12 440 128 || fail "cannot make the tone"
mkdir -p "$work/tmp"
TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" \
  "$bin" --controller "$src/resources/controllers/generic.map" "$work/tone.mp3" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
wait_for "$work/app.log" "Header found"
# The controller plugged in: the program's rescan (once a second) connects it...
mkfifo "$work/send2.in"
"$send" --virtual "test controller" <"$work/send2.in" >"$work/send2.log" 2>&1 &
sender=$!
pids+=($sender)
exec 7>"$work/send2.in"
source_port="rezo77-midi-send:test controller"
for _ in $(seq 100); do
  jack_lsp -c 2>/dev/null | sed -n "/^$source_port\$/,/^[^ ]/p" | grep -q REZO77 && break
  sleep 0.1
done
jack_lsp -c 2>/dev/null | sed -n "/^$source_port\$/,/^[^ ]/p" | grep -q REZO77 ||
  fail "the program never connected the controller"
# ... and the user connects it to the virtual port "REZO77" as well (JACK may say it is
# connected already).
jack_connect "$source_port" REZO77:REZO77 >/dev/null 2>&1
jack_lsp -c "$source_port" | sed 's/^/  connected: /'
{
  printf '90 0b 7f\n80 0b 00\nwait 1\n90 36 7f\nwait 1\n'
  for _ in $(seq 60); do printf 'b0 21 46\nwait 0.033\n'; done
  printf '80 36 00\nwait 1\n'
} >&7
exec 7>&-
wait "$sender" || fail "the scratch was not sent"
kill -TERM "$app"
wait "$app"

# The tone, 100 ms at a time: 440 Hz, then a held silence, then the scratch, then 440 Hz again.
# The wheel turned one turn of the record (6 counts of 360 every 33 ms for 2 s: 2/3 of the
# motor's speed, well below the fastest a hand moves the record), 4/3 s of track at 45 rpm:
# 587 cycles of the tone, however the messages bunched up on their way; every message heard
# twice would turn it twice as far. On a busy machine the wall-clock ticks jitter:
# a count that lands in a late tick is measured over a longer tick than the one it then plays
# for (the mouse's hand fares alike), and a non-realtime JACK server may drop an event when a
# cycle overruns. So 30% either way is allowed: far from nothing, and from every message
# counted twice.
python3 - "$work/out.raw" <<'PY' || fail "the deck did not follow the controller"
import array, sys
a = array.array('h'); data = open(sys.argv[1], 'rb').read(); a.frombytes(data[:len(data) // 4 * 4])
left, w = a[0::2], 4410
kinds, cycles = [], []
for i in range(0, len(left) - w, w):
    seg = left[i:i + w]
    c = sum(1 for j in range(1, w) if (seg[j - 1] < 0) != (seg[j] < 0)) / 2
    silent = max(abs(x) for x in seg) < 100
    kinds.append('silent' if silent else 'tone440' if 42 <= c <= 46 else 'other')
    cycles.append(0 if silent else c)
print(''.join({'silent': '.', 'tone440': 'o', 'other': '?'}[k] for k in kinds))
def run(at, kind):
    n = 0
    while at + n < len(kinds) and kinds[at + n] == kind: n += 1
    return n
i = 0
while i < len(kinds) and run(i, 'tone440') < 5: i += 1   # the motor plays
while i < len(kinds) and run(i, 'silent') < 5: i += 1    # the hand holds the record
if i == len(kinds): sys.exit("no 440 Hz followed by a held silence")
i += run(i, 'silent')
j = i
while j < len(kinds) and run(j, 'tone440') < 5: j += 1   # let go: the motor again
if j == len(kinds): sys.exit("no 440 Hz after the scratch")
turned = sum(cycles[i:j])
print("scratch: %d windows, %d cycles" % (j - i, turned))
if kinds[i:j].count('other') < 10: sys.exit("the scratch never played at the wheel's speed")
if not 587 * 0.7 <= turned <= 587 * 1.3: sys.exit("the record turned %d cycles, not 587" % turned)
PY
echo "ok"
