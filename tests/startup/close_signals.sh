#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the window at any moment, its shut-down sequence run and the
# temporary files gone: in the middle of a long command-line load (the load gives up between
# chunks), and while a message box waits for a click that never comes (at start-up with no
# sound output, and inside a load). The window runs on Qt's offscreen platform here; the
# real X11 window has its checks in tests/window/xvfb_session.sh.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/long-track"
. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && tail -5 "$work/app.log" | sed 's/^/  app: /'; exit 1; }

make_long_track "$work/long.mp3" 20; made=$?
[ $made -eq 77 ] && { echo "skip: sox or lame missing"; exit 77; }
[ $made -eq 0 ] || fail "could not make the long track"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# The start-up lines (temporary files, the MP3 header) are debug texts: on stderr when asked.
export REZO77_DEBUG=1
unset DISPLAY WAYLAND_DISPLAY

# start NAME ARGS...: the window in the background, TEMP of its own, stderr to app.log.
start() {
  rm -rf "$work/tmp"; mkdir -p "$work/tmp"
  TEMP="$work/tmp" "$bin" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
}

# stop SIGNAL WHAT: sends the signal; the program must end (generously soon) with status 1
# and leave no temporary file.
stop() {
  local t0 t1
  t0=$(date +%s%N)
  kill -"$1" "$app_pid"
  wait_for_exit "$app_pid" 10 || fail "$2: still running 10 s after SIG$1"
  t1=$(date +%s%N)
  wait "$app_pid"; local code=$?
  app_pid=""
  echo "$2: ended $(( (t1 - t0) / 1000000 )) ms after SIG$1"
  [ "$code" -eq 1 ] || fail "$2: exit status $code, expected 1"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$2: left $(ls "$work/tmp")"
}

# In the middle of the command-line load, for each signal: the forward file is still growing
# when the signal comes (20 minutes decode to 212 MB).
for sig in TERM INT HUP; do
  start "$work/long.mp3"
  wait_for_size "$work/tmp/REZO77F*.TMP" 4000000 30 || fail "the load did not start"
  stop "$sig" "SIG$sig during the load"
  grep -q "Using temporary files:" "$work/app.log" || fail "no start-up lines"
done

# A converter's box (the file is missing) that nobody answers.
start "$work/missing.mp3"
for _ in $(seq 100); do grep -q "Can't open MP3 file" "$work/app.log" && break; sleep 0.1; done
sleep 0.5
stop TERM "SIGTERM during the converter's box"
# The box is dismissed, the load fails as after OK, and says why on the debug output.
grep -q "Cannot read $work/missing.mp3: No such file or directory" "$work/app.log" ||
  fail "no reason for the failed load"

# No sound output can be listed: the start-up box stays, SDL's own reason goes to stderr,
# and a SIGTERM still ends the program.
rm -rf "$work/tmp"; mkdir -p "$work/tmp"
TEMP="$work/tmp" SDL_AUDIODRIVER=nonexistent "$bin" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q "^sound: " "$work/app.log" && break; sleep 0.1; done
grep -q "^sound: SDL cannot list the output devices: ." "$work/app.log" ||
  fail "no reason for the missing sound output"
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the start-up box did not wait"
stop TERM "SIGTERM during the start-up box"
# A scripted session stops too, between its actions or inside a long wait (100 hours of deck
# time, far more than renders in the seconds before the signal), and closes its
# window: the temporary files go, and the status says it did not run to its end.
rm -rf "$work/tmp"; mkdir -p "$work/tmp"
printf 'drop %s\npress start\nwait 0.05\nrelease start\nwait 360000\n' "$work/long.mp3" >"$work/hour.txt"
TEMP="$work/tmp" "$bin" --script "$work/hour.txt" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_size "$work/tmp/REZO77R*.TMP" 1 30 || fail "the session did not load"
sleep 2
stop TERM "SIGTERM during a scripted session" 2>/dev/null ||
  fail "the scripted session did not stop"
grep -q "stopped by a signal" "$work/app.log" || fail "the session did not say why it stopped"
echo ok
