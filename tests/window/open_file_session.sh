#!/usr/bin/env bash
# Opening a file from the keyboard in the real window under Xvfb: Ctrl+O, type a path, Enter,
# and the track loads as a drop would; the deck's window then has the keyboard again (Space
# plays, with no click); while the record sounds Ctrl+O does nothing; the next
# run's chooser starts in the folder of the last track opened. Skips (77) where Xvfb or
# xdotool are missing.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" | tail -20; exit 1; }

own_display 500 1280x1024x24 || fail "no Xvfb display"

# The user's folders, the music among them, and no desktop theme: Qt's own chooser.
mkdir -p "$work/tmp" "$work/config" "$work/home" "$work/my music"
cp "$src/tests/fixtures/stereo44-cbr128.mp3" "$work/my music/first track.mp3"
cp "$src/tests/fixtures/mono44-vbr-id3.mp3" "$work/my music/second.mp3"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TEMP="$work/tmp" \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME

# activate: focus the window and click on the face beside the controls (no window manager).
activate() {
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 500 4 click 1
  sleep 0.3
}
# start_app: the program with no track, activated (focused, and a click on the face).
start_app() {
  "$bin" >"$work/app.log" 2>&1 &
  app_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^REZO77$" | head -1)
  [ -n "$wid" ] || fail "no window"
  activate
}
# open_with_keys TEXT: Ctrl+O, then TEXT typed into the chooser and Enter.
open_with_keys() {
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key ctrl+o
  chooser=$(timeout 10 xdotool search --sync --name "^Open an MP3 file$" | head -1)
  [ -n "$chooser" ] || fail "Ctrl+O showed no chooser"
  xdotool windowfocus --sync "$chooser" 2>/dev/null; sleep 0.5
  xdotool type --delay 20 "$1"
  xdotool key Return
}
# (Polled: a search that meets a window going away, the chooser's, fails with BadWindow.)
wait_title() {
  for _ in $(seq 100); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
space() { xdotool keydown space; sleep 0.3; xdotool keyup space; }
close_app() {
  kill -TERM "$app_pid"; wait "$app_pid"; local code=$?; app_pid=""
  [ "$code" -eq 1 ] || fail "exit code $code after SIGTERM, expected 1"
}

# peak: the loudest sample the sound output has written so far.
peak() {
  python3 - "$work/out.raw" <<'PY'
import array, sys
a = array.array('h'); data = open(sys.argv[1], 'rb').read(); a.frombytes(data[:len(data) // 2 * 2])
print(max((abs(x) for x in a), default=0))
PY
}

start_app
# The pointer away from the window: keys reach the deck only through the keyboard focus.
xdotool mousemove 1270 1010
open_with_keys "$work/my music/first track.mp3"
wait_title "REZO77 - first track" || fail "the chosen track did not load"
echo "Ctrl+O loaded the chosen track"
grep -q "my music" "$work/config/rezo77/rezo77.conf" || fail "the track's folder was not remembered"

# The chooser closed: the deck's window has the keyboard again, with no click. Space starts
# the record and the record sounds.
sleep 0.5
space; sleep 0.5
[ "$(peak)" -gt 1000 ] || fail "Space after the chooser did not start the record (no keyboard focus)"
echo "the keyboard came back to the deck after the chooser"

# The record sounds: Ctrl+O does nothing (no chooser), as a drop would be ignored.
xdotool key ctrl+o; sleep 1.5
[ -z "$(xdotool search --name "^Open an MP3 file$")" ] || fail "a chooser opened while the record sounds"
echo "no chooser while the record sounds"
# Stopped, Ctrl+O opens the chooser again; Escape closes it and loads nothing.
space; sleep 0.3
xdotool key ctrl+o
chooser=$(timeout 10 xdotool search --sync --name "^Open an MP3 file$" | head -1)
[ -n "$chooser" ] || fail "no chooser once the record stopped"
xdotool windowfocus --sync "$chooser" 2>/dev/null; sleep 0.3; xdotool key Escape; sleep 0.5
[ -z "$(xdotool search --name "^Open an MP3 file$")" ] || fail "Escape left the chooser open"
xdotool search --name "^REZO77 - first track$" >/dev/null || fail "the title changed after Escape"
close_app

# The next run starts in the remembered folder: a bare file name is enough.
start_app
open_with_keys "second.mp3"
wait_title "REZO77 - second" || fail "the chooser did not start in the last track's folder"
echo "the next run's chooser started in the last track's folder"
close_app
echo "ok"
