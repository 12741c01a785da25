#!/usr/bin/env bash
# --record in the real window under Xvfb, listening through SDL's disk driver: start the motor
# with a real key, let it play, then end the program, once with SIGTERM and once with kill -9.
# Each time the recording is a valid WAV whose sound is the device's stream from its start:
# all of it after SIGTERM, short of at most the last second after kill -9. An existing file is
# refused (exit 2). Skips (77) where Xvfb or xdotool are missing.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
check="python3 $src/tests/kit/wav_check.py"
for tool in Xvfb xdotool xdpyinfo python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log"; exit 1; }

# A display of our own.
own_display 261 1024x768x24 || fail "no Xvfb display"

mkdir -p "$work/tmp"
export TEMP="$work/tmp" SDL_AUDIODRIVER=disk QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Starts the program recording into $1 with the device's stream in $2, presses Start, and
# lets it play for a while.
play_set() {
  SDL_DISKAUDIOFILE="$2" "$bin" --record "$1" "$src/tests/fixtures/stereo44-cbr128.mp3" \
    >"$work/app.log" 2>&1 &
  app_pid=$!
  wid=$(timeout 20 xdotool search --sync --name "REZO77 - stereo44-cbr128" | head -1)
  [ -n "$wid" ] || fail "the window did not show the track's title"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 500 4 click 1
  sleep 0.3
  xdotool keydown space; sleep 0.3; xdotool keyup space
  sleep 2.5
}

# SIGTERM: the program closes; the recording holds everything the device was given.
play_set "$work/term.wav" "$work/term.raw"
kill -TERM "$app_pid"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"; code=$?
app_pid=""
[ "$code" -eq 1 ] || fail "exit code $code after SIGTERM, expected 1"
frames=$($check valid "$work/term.wav") || fail "no valid WAV after SIGTERM"
echo "after SIGTERM: $frames frames"
[ "$frames" -gt 88200 ] || fail "only $frames frames recorded in about 3 s"
peak=$($check peak "$work/term.wav")
[ "$peak" -gt 1000 ] || fail "the track is not in the recording (peak $peak)"
# SDL writes each block to its file after handing it to us: at most a block or two apart.
$check matches "$work/term.wav" "$work/term.raw" 1024 1024 || fail "recording after SIGTERM"

# kill -9: no chance to finish; the header written along the way still holds.
play_set "$work/kill.wav" "$work/kill.raw"
kill -9 "$app_pid"
{ wait "$app_pid"; } 2>/dev/null  # no "Killed" from the shell
app_pid=""
frames=$($check valid "$work/kill.wav") || fail "no valid WAV after kill -9"
echo "after kill -9: $frames frames"
$check matches "$work/kill.wav" "$work/kill.raw" 44100 1024 || fail "recording after kill -9"
peak=$($check peak "$work/kill.wav")
[ "$peak" -gt 1000 ] || fail "the track is not in the recording (peak $peak)"

# An existing file is never overwritten: a usage error before any window opens.
SDL_DISKAUDIOFILE="$work/none.raw" "$bin" --record "$work/kill.wav" >"$work/app.log" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "exit code $code over an existing file, expected 2"
[ ! -e "$work/none.raw" ] || fail "the device opened although the recording could not start"
echo ok
