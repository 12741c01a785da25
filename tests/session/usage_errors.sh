#!/usr/bin/env bash
# A command the session cannot follow ends with exit 2 and its reason before anything runs, and
# leaves no file behind: no --record file (which would refuse the corrected command: "exists;
# --record never overwrites"), no --render, no --log. Checked: the script, the mapping, and the
# script's `select` lines against the lists, wherever they stand in the script. Then the
# corrected command runs and records. The window checks its mapping before it records, and one
# that cannot open (no display) removes the recording it made, having played nothing.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && sed 's/^/  stderr: /' "$work/err"; exit 1; }
mkdir -p "$work/tmp"
export TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen
track="$src/tests/fixtures/stereo44-cbr128.mp3"

printf 'start note 1 0x0b\n' >"$work/good.map"
printf 'start note 1 0x0b\ncue note 1 11\n' >"$work/doubled.map"
: >"$work/empty.map"
mkdir "$work/folder.map"
mkfifo "$work/fifo.map"
printf 'drop "%s"\nclick start\nwait 1\n' "$track" >"$work/good.txt"
printf 'drop "%s"\nclick start\nwait 1\nselect codec No Such Codec\nwait 1\n' "$track" >"$work/late-select.txt"
printf 'select device No Such Device\ndrop "%s"\nwait 1\n' "$track" >"$work/device-select.txt"
printf 'drop "%s"\nwait 1\nspin 3\n' "$track" >"$work/bad-line.txt"

# script | mapping (- none) | exit | the line on stderr
cases=(
  "late-select.txt|-|2|rezo77: $work/late-select.txt:4: no list entry \"No Such Codec\""
  "device-select.txt|-|2|rezo77: $work/device-select.txt:1: no list entry \"No Such Device\""
  "bad-line.txt|-|2|rezo77: $work/bad-line.txt:3: unknown action 'spin'"
  "good.txt|doubled.map|2|rezo77: $work/doubled.map:2: note 0x0b on channel 1 is bound already, on line 1 (start): one message plays one control"
  "good.txt|empty.map|2|rezo77: $work/empty.map: the mapping file is empty"
  "good.txt|folder.map|2|rezo77: $work/folder.map: a folder, not a mapping file"
  "good.txt|fifo.map|2|rezo77: $work/fifo.map: not a regular file (a FIFO or a device is never read as a mapping file)"
  "good.txt|missing.map|2|rezo77: $work/missing.map: cannot read the mapping file: No such file or directory"
)
for c in "${cases[@]}"; do
  IFS='|' read -r script map want why <<<"$c"
  args=(--script "$work/$script" --record "$work/rec.wav" --render "$work/render.wav" --log "$work/log.jsonl")
  [ "$map" = - ] || args+=(--controller "$work/$map")
  timeout 20 "$bin" "${args[@]}" >/dev/null 2>"$work/err"
  code=$?
  [ "$code" -eq "$want" ] || fail "$script $map: exit $code, expected $want"
  grep -qxF "$why" "$work/err" || fail "$script $map: no \"$why\""
  for f in rec.wav render.wav log.jsonl; do
    [ ! -e "$work/$f" ] || fail "$script $map: $f left behind"
  done
done

# The corrected command records.
"$bin" --script "$work/good.txt" --controller "$work/good.map" --record "$work/rec.wav" 2>"$work/err" ||
  fail "the corrected command failed"
frames=$(python3 "$src/tests/kit/wav_check.py" valid "$work/rec.wav") || fail "no valid recording"
[ "$frames" -ge 44100 ] || fail "the recording holds $frames frames"

# The window's command: a bad mapping is a usage error before its recording is made.
env -i TEMP="$TEMP" "$bin" --record "$work/window.wav" --controller "$work/doubled.map" "$track" 2>"$work/err"
code=$?
[ "$code" -eq 2 ] || fail "the window with a bad mapping: exit $code, expected 2"
[ ! -e "$work/window.wav" ] || fail "the window's bad mapping left its recording"

# No display: the window never opens, plays nothing, and its recording goes.
env -i TEMP="$TEMP" "$bin" --record "$work/window.wav" "$track" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] || fail "exit $code without a display, expected 1"
[ ! -e "$work/window.wav" ] || fail "a window that never opened left its recording"
echo ok
