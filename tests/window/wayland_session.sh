#!/usr/bin/env bash
# The real window on Wayland, natively (Qt's wayland platform, no X server in between).
# 1. weston's headless backend: the window maps with the track's title, the sound device runs
#    for a few seconds, and SIGTERM closes it (exit 1, temporary files gone).
# 2. Where Xvfb and xdotool exist, weston's X11 backend inside Xvfb lends the compositor a
#    keyboard and a pointer: the window is activated, Space starts the record (heard through
#    SDL's disk driver), and a hand on the record scratches it with the motor off, the pointer
#    leaving the window while the button is held. Then the compositor maximises the window
#    and makes it full screen (its key bindings) and the title bar's maximise button is
#    clicked: the window keeps its size, keeps the protocol and plays on.
# Skips (77) only where weston cannot start.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
track="$src/tests/fixtures/stereo44-cbr128.mp3"
command -v weston >/dev/null || { echo "skip: weston missing"; exit 77; }

work=$(mktemp -d)
weston_pid=""
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && grep -v '^\[' "$work/app.log" | sed 's/^/  app: /' | tail -20
  [ -f "$work/weston.log" ] && sed 's/^/  weston: /' "$work/weston.log" | tail -10
  exit 1
}

# A private runtime folder, as a session has one; the compositor's socket lives in it.
export XDG_RUNTIME_DIR="$work/runtime"
export REZO77_DEBUG=1  # the start-up lines, checked below, are debug texts
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket="rezo77-test-$$"

# start_weston BACKEND [OPTIONS...]: starts weston on $socket; returns 1 when it does not come up.
start_weston() {
  rm -f "$work/weston.log"
  weston --backend="$1" "${@:2}" --socket="$socket" --no-config --idle-time=0 \
    --log="$work/weston.log" >/dev/null 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && return 0
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; weston_pid=""
  return 1
}
stop_weston() {
  kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; weston_pid=""
}

# start_app: the program on the track, on the Wayland display only; the protocol log
# (WAYLAND_DEBUG) shows what it asked of the compositor and what it was told.
start_app() {
  rm -rf "$work/tmp" "$work/out.raw"; mkdir -p "$work/tmp"
  env -u DISPLAY TEMP="$work/tmp" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=1 \
    "$bin" "$track" >"$work/app.log" 2>&1 &
  app_pid=$!
}
# wait_log PATTERN: waits up to 20 s for an extended regular expression in the app's log.
wait_log() {
  for _ in $(seq 200); do
    grep -Eq "$1" "$work/app.log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# close_app: SIGTERM, then the exit code must be 1 and the temporary files gone.
close_app() {
  kill -TERM "$app_pid"
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid"; local code=$?
  app_pid=""
  [ "$code" -eq 1 ] || fail "exit code $code after SIGTERM, expected 1"
  [ -z "$(ls -A "$work/tmp")" ] || fail "temporary files left: $(ls "$work/tmp")"
}
# peak FROM: the largest sample the disk driver wrote from byte FROM on.
peak() {
  python3 - "$work/out.raw" "$1" <<'PY'
import array, sys
data = open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]
a = array.array('h'); a.frombytes(data[:len(data) // 2 * 2])
print(max((abs(x) for x in a), default=0))
PY
}
size() { stat -c %s "$work/out.raw" 2>/dev/null || echo 0; }

# ---- 1. headless ----------------------------------------------------------------------
start_weston headless-backend.so || { echo "skip: weston's headless backend does not start"; exit 77; }
start_app
wait_log 'set_title\("REZO77 - stereo44-cbr128"\)' || fail "no window with the track's title"
wait_log 'wl_surface@[0-9]+\.attach\(wl_buffer' || fail "the window never showed a picture"
grep -q "Using temporary files:" "$work/app.log" || fail "no temporary file names on stderr"
# The instance number is 0 unless another copy runs on this machine.
for f in "$work"/tmp/REZO77F*.TMP "$work"/tmp/REZO77R*.TMP; do
  [ -s "$f" ] || fail "the track was not decoded ($f)"
done
sleep 1; before=$(size); sleep 2; after=$(size)
echo "headless: sound written $before -> $after bytes"
[ "$after" -gt "$before" ] || fail "the sound device does not run"
close_app
stop_weston
echo "headless: ok"

# ---- 2. with a keyboard and a pointer -----------------------------------------------------
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "ok (no $tool: keyboard and pointer not tried)"; exit 0; }
done
# Larger than weston's window, so that the pointer can come into it from outside.
. "$src/tests/kit/own-display"
own_display 400 1280x1024x24 || fail "no Xvfb display"
start_weston x11-backend.so --use-pixman --width=1024 --height=768 || fail "weston's X11 backend does not start"
start_app
wait_log 'set_title\("REZO77 - stereo44-cbr128"\)' || fail "no window with the track's title"
# The compositor's seat gives the window the keyboard and activates it.
wait_log 'wl_keyboard@[0-9]+\.enter' || fail "the window never got the keyboard"
wait_log 'xdg_toplevel@[0-9]+\.configure\([0-9]+, [0-9]+, array\[[1-9]' || fail "the window was never activated"
sleep 0.5
mark=$(size)
xdotool keydown space; sleep 0.3; xdotool keyup space
sleep 1.5
p=$(peak "$mark"); echo "keyboard: peak after Space $p"
[ "$p" -gt 1000 ] || fail "Space did not start the record (peak $p)"
xdotool keydown space; sleep 0.3; xdotool keyup space  # the motor off again
sleep 1

# Where the window lies on the output: the pointer's place on the screen less its place on
# the window's surface, as the compositor reported it.
pointer_re='wl_pointer@[0-9]+\.(motion\([0-9]+, |enter\([0-9]+, wl_surface@[0-9]+, )[-0-9.]+, [-0-9.]+'
motion=""
xdotool mousemove 1200 1000; sleep 0.3
for i in $(seq 20); do
  px=$((600 + i)); py=$((450 + i))
  xdotool mousemove "$px" "$py"; sleep 0.3
  motion=$(grep -Eo "$pointer_re" "$work/app.log" | tail -1)
  [ -n "$motion" ] && break
done
[ -n "$motion" ] || fail "the window never saw the pointer"
sx=$(echo "$motion" | awk -F', ' '{ print int($(NF-1)) }'); sy=$(echo "$motion" | awk -F', ' '{ print int($NF) }')
# The content lies inside the window's decoration; its opaque region says where.
read -r ox oy < <(grep -Eo 'wl_region@[0-9]+\.add\([0-9]+, [0-9]+, 662, 502\)' "$work/app.log" | tail -1 |
  sed -E 's/.*add\(([0-9]+), ([0-9]+),.*/\1 \2/')
ox=${ox:-0}; oy=${oy:-0}
left=$((px - sx + ox)); top=$((py - sy + oy))
echo "window content at $left,$top"
# The record's centre is at 21 + 230 in the window's client pixels. Hold it 150 pixels to
# the right of the centre and swing the hand around it, out past the window's left edge.
cx=$((left + 251)); cy=$((top + 251))
mark=$(size)
xdotool mousemove "$((cx + 150))" "$cy" mousedown 1
for a in $(seq 0 15 360) $(seq 0 15 360); do
  x=$(awk -v c="$cx" -v a="$a" 'BEGIN { printf "%d", c + 150 * cos(a * 3.14159 / 180) }')
  y=$(awk -v c="$cy" -v a="$a" 'BEGIN { printf "%d", c + 150 * sin(a * 3.14159 / 180) }')
  xdotool mousemove "$x" "$y"; sleep 0.03
done
for x in $(seq "$((cx + 150))" -40 "$((left - 120))"); do xdotool mousemove "$x" "$cy"; sleep 0.03; done
xdotool mouseup 1
sleep 0.5
p=$(peak "$mark"); echo "pointer: peak while scratching $p"
[ "$p" -gt 1000 ] || fail "the hand did not turn the record (peak $p)"
grep -Eq 'wl_pointer@[0-9]+\.motion\([0-9]+, -[0-9]' "$work/app.log" || fail "no pointer moves outside the window while held"

# The window has one size. The compositor maximises it and makes it full screen anyway
# (weston's Super+Shift+M and Super+Shift+F), and the maximise button that Qt's title bar
# draws is clicked (its centre 625 pixels right of the content's left edge, 15 above it;
# first, while the window is where it was found): each time the program runs on, keeps the
# protocol, and ends up at its own size in the normal state (the last configuration it took
# has no size of the compositor's).
count() { grep -Ec "$1" "$work/app.log"; }
asked='xdg_toplevel@[0-9]+\.configure\([1-9][0-9]*, [1-9][0-9]*, array'
settled() {
  grep -Eo 'xdg_toplevel@[0-9]+\.configure\([0-9]+, [0-9]+, array\[[0-9]+\]\)' "$work/app.log" |
    tail -1 | grep -Eq 'configure\(0, 0, array\[[1-9]'
}
while read -r how keys; do
  asked_before=$(count "$asked")
  if [ "$how" = click ]; then
    xdotool mousemove "$((left + 625))" "$((top - 15))" click 1
  else
    xdotool key "$keys"
  fi
  for _ in $(seq 30); do
    [ "$(count "$asked")" -gt "$asked_before" ] && settled && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the $how $keys"
  [ "$(count "$asked")" -gt "$asked_before" ] || fail "the compositor did not ask ($how $keys)"
  settled || fail "the window did not come back to its own size after the $how $keys"
  echo "$how $keys: the compositor asked; the window runs on at its own size"
done <<EOF2
click maximise
key super+shift+m
key super+shift+f
EOF2
! grep -q "does not match the configured" "$work/app.log" || fail "a protocol error"
last=$(grep -Eo 'set_window_geometry\([0-9]+, [0-9]+, [0-9]+, [0-9]+\)' "$work/app.log" | tail -1)
[ "$last" = "set_window_geometry(0, 0, 668, 535)" ] || fail "the window did not keep its size: $last"
# And it still has the keyboard: Ctrl+C takes the needle back to the cue point (the start;
# the scratching may have left it near the end) and Space starts the record.
xdotool key ctrl+c; sleep 0.3
mark=$(size)
xdotool keydown space; sleep 0.3; xdotool keyup space
sleep 1.5
p=$(peak "$mark"); echo "after the compositor's requests: peak after Space $p"
[ "$p" -gt 1000 ] || fail "Space did not start the record after the compositor's requests (peak $p)"
close_app
echo "ok"
