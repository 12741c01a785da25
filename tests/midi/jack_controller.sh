#!/usr/bin/env bash
# A controller through a real MIDI port: a JACK server with the dummy driver, a stand-in
# controller (rezo77-midi-send) plugged in while `rezo77 --learn-controller` listens, mapped by
# its dialogue,
# then the real program (offscreen window, SDL's disk driver) played with that mapping through
# its virtual port "REZO77": Start, the touched wheel holding the record (silence), turning it
# 18 counts of 360 every 33 ms (a 440 Hz tone heard at about 889 Hz), let go (440 Hz again).
# Skips (77) only when jackd cannot start.
set -uo pipefail
bin=${REZO77_BINARY:?}
send="$(dirname "$bin")/tests/helpers/rezo77-midi-send"
[ -x "$send" ] || { echo "FAIL: $send not built"; exit 1; }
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
  for f in "$work"/*.log "$work"/*.out; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f"; done
  exit 1
}
# Waits up to 20 s for a text in a file.
wait_for() {
  for _ in $(seq 400); do grep -qF "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  fail "no \"$2\" in $(basename "$1")"
}

# A server of this test's own.
export JACK_DEFAULT_SERVER="rezo77-test-$$"
export REZO77_DEBUG=1  # "Header found", waited for below, is a debug text
jackd --no-realtime -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
if ! jack_lsp >/dev/null 2>&1; then
  echo "skip: jackd does not start here"; sed 's/^/  jackd: /' "$work/jackd.log"; exit 77
fi

# ---- --learn-controller, with the stand-in controller on a port of its own -------------------
mkfifo "$work/learn.in" "$work/send.in"
exec 8<>"$work/learn.in"
"$bin" --learn-controller "$work/learnt.map" <&8 >"$work/learn.out" 2>&1 &
learn=$!
pids+=($learn)
wait_for "$work/learn.out" "Touch the jog wheel"
# The controller is plugged in while it listens: the next rescan (once a second) opens it.
exec 7<>"$work/send.in"
"$send" --virtual "test controller" <&7 >"$work/send.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -qF "test controller" && break; sleep 0.1; done
sleep 2.5
printf '90 36 7f\nwait 0.1\n80 36 00\n' >&7
wait_for "$work/learn.out" "Turn it clockwise"
for _ in $(seq 20); do printf 'b0 21 52\nwait 0.033\n' >&7; done
wait_for "$work/learn.out" "for Start"
printf '90 0b 7f\nwait 0.1\n80 0b 00\n' >&7
wait_for "$work/learn.out" "for Cue."
for _ in $(seq 15); do echo >&8; sleep 0.05; done  # Enter skips the rest
for _ in $(seq 100); do kill -0 "$learn" 2>/dev/null || break; sleep 0.1; done
wait "$learn"; code=$?
[ "$code" -eq 0 ] || fail "--learn-controller ended with $code"
cat "$work/learnt.map"
grep -qx "jog_turn cc-rel64 1 0x21 ticks=360" "$work/learnt.map" || fail "no wheel learnt"
grep -qx "jog_touch note 1 0x36" "$work/learnt.map" || fail "no touch learnt"
grep -qx "start note 1 0x0b" "$work/learnt.map" || fail "no Start learnt"
exec 7>&- 8>&-

# ---- the deck played through the virtual port "REZO77" ----------------------------------------
sox -R -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 12 sine 440 gain -6 &&
  lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3" || fail "cannot make the tone"
# Only the virtual port: the stand-in's own port stays closed, or each message would come twice.
echo "port only-through-the-virtual-port" >>"$work/learnt.map"
mkdir -p "$work/tmp"
TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" \
  "$bin" --controller "$work/learnt.map" "$work/tone.mp3" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
wait_for "$work/app.log" "Header found"
{
  printf '90 0b 7f\n80 0b 00\nwait 1\n90 36 7f\nwait 1\n'
  for _ in $(seq 30); do printf 'b0 21 52\nwait 0.033\n'; done
  printf '80 36 00\nwait 1\n'
} | "$send" REZO77:REZO77 >"$work/send2.log" 2>&1 || fail "the scratch was not sent"
kill -TERM "$app"
wait "$app"

# The tone, 100 ms at a time: 440 Hz, then a held silence, then the scratch, then 440 Hz again.
# The wheel turned 1.5 turns of the record, 2 s of track at 45 rpm: 880 cycles of the tone,
# however the messages bunched up on their way. On a busy machine the wall-clock ticks jitter:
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
    kinds.append('silent' if silent else 'tone440' if 42 <= c <= 46 else 'fast' if c > 80 else 'other')
    cycles.append(0 if silent else c)
print(''.join({'silent': '.', 'tone440': 'o', 'fast': 'F', 'other': '?'}[k] for k in kinds))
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
print("scratch: %d windows, %d cycles, %d fast" % (j - i, turned, kinds[i:j].count('fast')))
if not 'fast' in kinds[i:j]: sys.exit("the scratch never played faster")
if not 880 * 0.7 <= turned <= 880 * 1.3: sys.exit("the record turned %d cycles, not 880" % turned)
PY
echo "ok"
