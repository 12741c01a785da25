#!/usr/bin/env bash
# --record in a scripted session: the recording is the rendered session to the byte; an
# existing file is never overwritten (exit 2, nothing runs); a full disk (a tiny tmpfs of a
# private mount namespace, where mounting is allowed) stops the recording with a message and
# never the deck.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
check="python3 $src/tests/kit/wav_check.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && sed 's/^/  stderr: /' "$work/err"; exit 1; }
mkdir -p "$work/tmp"
export TEMP="$work/tmp"

cat >"$work/set.txt" <<END
drop "$src/tests/fixtures/stereo44-cbr128.mp3"
press start
wait 0.05
release start
wait 1
mouse down 230 30
wait 0.1
mouse move 292 40
wait 0.1
mouse up
click reverse_play
wait 0.5
END

# The recording and the render of one session are the same sound.
"$bin" --script "$work/set.txt" --render "$work/render.wav" --record "$work/rec.wav" 2>"$work/err" ||
  fail "session with --record failed"
$check valid "$work/rec.wav" >/dev/null || fail "recording not a valid WAV"
cmp -s "$work/render.wav" "$work/rec.wav" || fail "the recording is not the rendered session"
peak=$($check peak "$work/rec.wav")
[ "$peak" -gt 1000 ] || fail "the recording is silent (peak $peak)"

# An existing file: usage error before anything runs, the file untouched.
printf 'precious' >"$work/keep.wav"
"$bin" --script "$work/set.txt" --render "$work/r2.wav" --record "$work/keep.wav" 2>"$work/err"
code=$?
[ "$code" -eq 2 ] || fail "exit $code over an existing file, expected 2"
[ "$(cat "$work/keep.wav")" = precious ] || fail "an existing file was overwritten"
[ ! -e "$work/r2.wav" ] || fail "the session ran although the recording could not start"
grep -qx "rezo77: $work/keep.wav exists; --record never overwrites a file" "$work/err" ||
  fail "no message about the existing file"
"$bin" --script "$work/set.txt" --record 2>"$work/err"
[ $? -eq 2 ] || fail "--record without a file name is not a usage error"

# A full disk: a 64 KiB tmpfs in a mount namespace of our own (root, or a user namespace).
ns=()
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then ns=(unshare -m)
elif unshare -rm true 2>/dev/null; then ns=(unshare -rm)
fi
if [ ${#ns[@]} -eq 0 ]; then
  echo "full disk: no mount namespace here (the unit tests inject the write failure)"
else
  mkdir "$work/disk"
  "${ns[@]}" bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" || exit 77
    "$2" --script "$3" --render "$4" --record "$1/rec.wav" 2>"$5"; code=$?
    cp "$1/rec.wav" "$6"; exit $code' _ \
    "$work/disk" "$bin" "$work/set.txt" "$work/full-render.wav" "$work/err" "$work/full-rec.wav"
  code=$?
  if [ "$code" -eq 77 ]; then
    echo "full disk: tmpfs cannot be mounted here (the unit tests inject the write failure)"
  else
    [ "$code" -eq 0 ] || fail "exit $code with a full disk under the recording"
    grep -qx "rezo77: recording stopped: $work/disk/rec.wav: No space left on device" "$work/err" ||
      fail "no message about the full disk"
    cmp -s "$work/render.wav" "$work/full-render.wav" || fail "the deck did not play on"
    frames=$($check valid "$work/full-rec.wav") || fail "the cut recording is not a valid WAV"
    [ "$frames" -gt 8000 ] || fail "the cut recording holds only $frames frames"
    $check matches "$work/full-rec.wav" "$work/render.wav" 999999 0 >/dev/null ||
      fail "the cut recording is not the start of the session"
  fi
fi
echo ok
