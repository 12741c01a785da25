#!/usr/bin/env bash
# Timecode through SDL's capture: SDL's disk driver reads the timecode record from a file of
# this test's own (the capture) and writes what the program plays to another (the output).
# A record turning 8 % fast (traktor_a) makes the deck's 441 Hz tone 476.28 Hz, at the
# record's place; silence at the input keeps the deck silent.
set -uo pipefail
export REZO77_DEBUG=1
bin=${REZO77_BINARY:?}
. "${REZO77_SOURCE_DIR:?}/tests/kit/tone-track"
press="$(dirname "$bin")/tests/helpers/rezo77-timecode-press"
[ -x "$press" ] || { echo "FAIL: the test helpers are not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && sed 's/^/  app.log: /' "$work/app.log" | tail -20
  exit 1
}
tone_track "$work/tone.mp3" 60 441 || fail "cannot make the tone"
mkdir -p "$work/tmp" "$work/config"

# name, the record's speed (0: silence at the input), the tone expected (0: silence)
for row in "faster 1.08 476.28" "silence 0 0"; do
  set -- $row
  name=$1 speed=$2 want=$3
  rm -f "$work/out.raw" "$work/app.log"
  if [ "$speed" = 0 ]; then
    head -c $((44100 * 8 * 8)) /dev/zero >"$work/record.f32"
  else
    "$press" traktor_a 44100 8 20 "$speed" "$work/record" || fail "$name: cannot press the record"
  fi
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" SDL_DISKAUDIOFILEIN="$work/record.f32" \
    TEMP="$work/tmp" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
    timeout 6 "$bin" --timecode traktor_a --timecode-input sdl "$work/tone.mp3" >"$work/app.log" 2>&1
  [ $? = 124 ] || fail "$name: the program ended by itself"
  grep -q "Header found" "$work/app.log" || fail "$name: the track did not load"
  python3 - "$work/out.raw" "$want" <<'PY' || fail "$name: the deck did not follow the record"
import math, struct, sys
data = open(sys.argv[1], "rb").read()
want = float(sys.argv[2])
left = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])[0::2]
rate, window = 44100, 4410
loud = [a for a in range(0, len(left) - window, window)
        if math.sqrt(sum(x * x for x in left[a:a + window]) / window) > 1000]
if want == 0:
    if loud: sys.exit("%d windows of sound with silence at the input" % len(loud))
    sys.exit(0)
if len(loud) < 20: sys.exit("only %d windows of sound" % len(loud))
hz = []
for a in loud[2:]:  # past the first lock
    ch = left[a:a + window]
    ups = [i - 1 + ch[i - 1] / (ch[i - 1] - ch[i]) for i in range(1, len(ch)) if ch[i - 1] < 0 <= ch[i]]
    periods = sorted(y - x for x, y in zip(ups, ups[1:]))
    hz.append(rate / periods[len(periods) // 2])
hz.sort()
median = hz[len(hz) // 2]
print("median %.2f Hz over %d windows" % (median, len(hz)))
if abs(median - want) > want * 0.002: sys.exit("%.2f Hz, not %.2f" % (median, want))
PY
  grep -q "Timecode: the track goes from 0.000 s to 20\." "$work/app.log" || [ "$want" = 0 ] ||
    fail "$name: the track did not go to the record's place"
  echo "$name: ok"
done
echo ok
