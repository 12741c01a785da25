#!/usr/bin/env bash
# The real window under Xvfb: start it on a track named on the command line, press Start with
# a real key event, look at a screenshot, listen through SDL's disk driver, and close it with
# SIGTERM. Then a long load: the window and its moving progress bar show during it, and the
# close box or SIGTERM cancel it; and a lost display still removes the temporary files.
# Skips (77) where Xvfb, xdotool or ImageMagick are missing.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
for tool in Xvfb xdotool import convert compare xdpyinfo xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log"; exit 1; }

# A display of our own.
own_display 200 1024x768x24 || fail "no Xvfb display"

mkdir -p "$work/tmp"
export TEMP="$work/tmp" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" QT_QPA_PLATFORM=xcb
export REZO77_DEBUG=1  # the start-up lines, checked below, are debug texts
unset WAYLAND_DISPLAY
"$bin" "$src/tests/fixtures/stereo44-cbr128.mp3" >"$work/app.log" 2>&1 &
app_pid=$!

wid=$(timeout 20 xdotool search --sync --name "REZO77 - stereo44-cbr128" | head -1)
[ -n "$wid" ] || fail "the window did not show the track's title"
grep -q "Using temporary files:" "$work/app.log" || fail "no temporary file names on stderr"
# Number 0 unless another copy runs on the machine at the same time.
n=$(ls "$work/tmp" | sed -n 's/^REZO77F\([0-9]*\)\.TMP$/\1/p' | head -1)
[ -n "$n" ] && [ -f "$work/tmp/REZO77R$n.TMP" ] || fail "no temporary files"

# Activate it (no window manager here: focus it and click on the face beside the controls),
# then hold Space for a few ticks.
xdotool windowfocus --sync "$wid" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --window "$wid" 500 4 click 1
sleep 0.3
xdotool keydown space; sleep 0.3; xdotool keyup space
sleep 1.5
import -window "$wid" "$work/shot.png" || fail "no screenshot"

px() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
# The platter picture sits at 21,21 (14 x 13 dialog units) and is 460 px square: the spindle
# hole at its centre, the white label around it, the black run-out between label and grooves,
# and the deck face (grey) beyond the record. The markers start at the centre: the cue's points
# down and to the right (the cue is at the start), the playing one turns with the record and may
# cross one of two points opposite each other across the centre, never both.
centre=$(px 249 252); centre2=$(px 252 249); label=$(px 311 251); runout=$(px 251 160)
face=$(px 500 12)
echo "centre=$centre/$centre2 label=$label runout=$runout face=$face"
black() { case "$1" in *"(0,0,0)"|black) return 0 ;; *) return 1 ;; esac; }
black "$centre" || black "$centre2" || fail "spindle hole is $centre and $centre2"
case "$label" in *"(255,255,255)"|white) ;; *) fail "label is $label" ;; esac
case "$runout" in *"(0,0,0)"|black) ;; *) fail "run-out is $runout" ;; esac
case "$face" in *"(0,0,0)"|black|*"(255,255,255)"|white) fail "face is $face" ;; esac

# The play marker has left its start (down and to the right) once the motor runs: some pixel
# on the marker's line at 45 rpm after ~1.5 s is light red. Look for any light-red pixel.
reds=$(convert "$work/shot.png" -crop 460x460+21+21 +repage -fuzz 12% -fill white -opaque "rgb(255,127,127)" \
  -fill black +opaque white -format "%[fx:mean*w*h]" info:)
echo "marker pixels: $reds"
awk -v r="$reds" 'BEGIN { exit !(r > 20) }' || fail "no play marker drawn"

# Sound: the disk driver wrote what the device played; after Start it is not silent.
[ -s "$work/out.raw" ] || fail "no sound written"
peak=$(python3 - "$work/out.raw" <<'PY'
import array, sys
a = array.array('h'); data = open(sys.argv[1], 'rb').read(); a.frombytes(data[:len(data) // 2 * 2])
print(max((abs(x) for x in a), default=0))
PY
)
echo "peak sample: $peak"
[ "$peak" -gt 1000 ] || fail "the track was not heard (peak $peak)"

# Clicks, key taps, modifiers, a dragged button, the wheel and the window's hints.
. "$src/tests/kit/input_checks.bash"

kill -TERM "$app_pid"
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"; code=$?
app_pid=""
[ "$code" -eq 1 ] || fail "exit code $code after SIGTERM, expected 1"
[ -z "$(ls -A "$work/tmp")" ] || fail "temporary files left: $(ls "$work/tmp")"

# ---- A long track named on the command line (90 minutes: several seconds of loading) ----
. "$src/tests/kit/long-track"
make_long_track "$work/long.mp3" 90 || fail "could not make the long track"

# start_long: the window on the long track, its own TEMP; sets app_pid and wid.
start_long() {
  rm -rf "$work/tmp"; mkdir -p "$work/tmp"
  "$bin" "$work/long.mp3" >"$work/app.log" 2>&1 &
  app_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^REZO77$" | head -1)
}
# ended WHAT: the program ended (generously soon) and left no temporary file.
ended() {
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1: still running after 10 s"
  wait "$app_pid"; app_pid=""
  [ -z "$(ls -A "$work/tmp")" ] || fail "$1: left $(ls "$work/tmp")"
}
loading() { ls "$work"/tmp/REZO77F*.TMP >/dev/null 2>&1 && ! ls "$work"/tmp/REZO77R*.TMP >/dev/null 2>&1; }

# The window shows while the track still loads, and its progress bar moves.
start_long
[ -n "$wid" ] || fail "no window during the load"
bar() { import -window "$wid" -crop 156x16+488+148 +repage "$work/bar$1.png"; }
sleep 0.5; bar 1; sleep 1; bar 2
loading || fail "the load was over before the second look"
[ "$(compare -metric AE "$work/bar1.png" "$work/bar2.png" null: 2>&1)" != 0 ] ||
  fail "the progress bar did not move during the load"

# The close box during the load cancels it: the window goes at once, the files too.
python3 - "$wid" <<'PY' || fail "could not send the close request"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
d = x.XOpenDisplay(None)
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
e = Event()
e.xclient.type = 33  # ClientMessage: WM_DELETE_WINDOW, as a window manager's close box sends
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
PY
ended "the close box during the load"

# SIGTERM during the load.
start_long
sleep 0.5
loading || fail "not loading when SIGTERM came"
kill -TERM "$app_pid"
ended "SIGTERM during the load"

# Losing the display (the X server drops the connection): the shut-down sequence still runs.
rm -rf "$work/tmp"; mkdir -p "$work/tmp"
"$bin" "$src/tests/fixtures/stereo44-cbr128.mp3" >"$work/app.log" 2>&1 &
app_pid=$!
wid=$(timeout 20 xdotool search --sync --name "REZO77 - stereo44-cbr128" | head -1)
[ -n "$wid" ] || fail "the window did not load the track"
ls "$work"/tmp/REZO77R*.TMP >/dev/null 2>&1 || fail "no temporary files"
xdotool windowkill "$wid"
ended "a lost display"
echo "ok"
