# Real X input on the running window, sourced by xvfb_session.sh once the track plays (it sets
# wid, work and fail). What the deck did is read off screenshots: the platter picture changes
# from one shot to the next while the record turns, and shows the same picture for the same
# play and cue positions. Each look is retried for a few seconds, so a slow machine only waits
# longer; an input the program missed never shows up, however long it waits.

# Centres of the controls in the window's pixels (dialog units × 1.5 across, × 1.625 down),
# and boxes: the platter picture above the Start and Pick Up buttons (which light up under the
# pointer), the Nudge button, the pitch readout and the pitch slider.
start_at="56 455"; pick_up_at="446 455"; nudge_at="518 286"; set_cue_at="518 403"
cue_at="518 455"; slider_at="584 348"
platter_box=460x405+21+21; nudge_box=60x42+488+265; pitch_text_box=38x16+558+239
slider_box=24x167+572+265

shot() { import -window "$wid" "$work/$1.png" || fail "no screenshot $1"; }
# How many pixels of box differ between two shots (by more than the fuzz, if given).
differ() {
  convert "$work/$1.png" -crop "$3" +repage "$work/c1.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/c2.png"
  compare -fuzz "${4:-0}" -metric AE "$work/c1.png" "$work/c2.png" null: 2>&1 |
    awk '{ printf "%d", $1 }'
}
same() { [ "$(differ "$@")" -eq 0 ]; }
# Shoots NAME until its box is like (or, with "not", unlike) the shot REF: up to 3 seconds.
shows() {
  local want=like
  [ "$1" = not ] && { want=unlike; shift; }
  for _ in $(seq 15); do
    shot "$1"
    if same "$@"; then [ $want = like ] && return 0; else [ $want = unlike ] && return 0; fi
    sleep 0.2
  done
  return 1
}
# An instant click (down and up at once, as a touchpad tap makes it) at x y of the window.
tap_at() { xdotool mousemove --window "$wid" $1 click 1; }
# Whether the record turns (on) or stands (off), looked at for up to 3 seconds.
motor_is() {
  local state
  for _ in $(seq 6); do
    shot t1; sleep 0.3; shot t2
    if same t1 t2 "$platter_box"; then state=off; else state=on; fi
    [ "$state" = "$1" ] && return 0
  done
  return 1
}

# The track is 3 seconds long: back to its start (Ctrl+Shift+S clears the cue, Ctrl+C cues),
# the motor still on.
xdotool key ctrl+shift+s; sleep 0.1; xdotool key ctrl+c

# 1. Clicks and key taps shorter than a tick: each one switches the motor once.
for step in click key click key click; do
  if [ "$step" = click ]; then
    tap_at "$start_at"; want=off
  else
    xdotool key ctrl+c; sleep 0.1  # from the start again, the motor still off
    xdotool key space; want=on
  fi
  motor_is $want || fail "an instant $step on Start did not switch the motor $want"
done
echo "quick clicks and key taps: each switched the motor"

# A reference: the needle and the cue at the start, the motor off.
xdotool key ctrl+c; sleep 0.5
shot start
# Plays a little, then stops: the needle is off the start. (Space and Start are held for a
# few ticks here: the checks that use this stand on their own.)
play_a_little() {
  xdotool keydown space; sleep 0.15; xdotool keyup space; sleep 0.4
  xdotool mousemove --window "$wid" $start_at mousedown 1; sleep 0.15; xdotool mouseup 1
  motor_is off || fail "the motor did not stop"
  shows not played start "$platter_box" || fail "the record did not play"
}

# 5. Shift pressed while another window has the focus, held into the activation: Shift + Set
# Cue clears the cue, so Cue takes the needle back to the start.
play_a_little
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
xdotool windowfocus --sync "$root"; sleep 0.3
xdotool keydown shift
xdotool windowfocus --sync "$wid"; sleep 0.3
tap_at "$set_cue_at"; sleep 0.3
xdotool keyup shift; sleep 0.1
tap_at "$cue_at"
shows cued start "$platter_box" ||
  fail "Shift held from before the activation was not seen: Set Cue set the cue ($(differ cued start "$platter_box") pixels off the start, $(differ cued played "$platter_box") off the cue)"
echo "Shift held into the activation: Set Cue cleared the cue"

# 1. The needle dropped by an instant click outside the grooves goes to the start.
for attempt in 1 2; do
  play_a_little
  tap_at "$pick_up_at"; sleep 0.3
  tap_at "251 26"
  shows dropped start "$platter_box" || fail "an instant click did not drop the needle (attempt $attempt)"
done
echo "instant clicks dropped the needle"

# 4. A push button dragged off while held comes up, and goes down again when the pointer
# comes back. (A held button keeps a faint hover shade wherever the pointer is: 5% apart is
# alike.)
xdotool mousemove --window "$wid" 300 300; sleep 0.3
shot nudge_up
xdotool mousemove --window "$wid" $nudge_at mousedown 1
shows not nudge_held nudge_up "$nudge_box" 5% || fail "Nudge not drawn down while held"
xdotool mousemove --window "$wid" 300 300
shows nudge_off nudge_up "$nudge_box" 5% || fail "Nudge stayed down with the pointer off it"
xdotool mousemove --window "$wid" $nudge_at
shows nudge_back nudge_held "$nudge_box" 5% || fail "Nudge did not go down again with the pointer back"
xdotool mouseup 1
echo "Nudge let go off the pointer and pressed again on its return"

# 2. The wheel moves the pitch slider's thumb the way it turns: up makes the pitch negative
# (one notch is 3 of 8192 steps: the readout shows -0.00%), and down brings it back.
xdotool mousemove --window "$wid" $slider_at; sleep 0.3
shot pitch0
xdotool click 4
shows not pitch_up pitch0 "$pitch_text_box" || fail "wheel up left the pitch readout as it was"
xdotool click 5
shows pitch_back pitch0 "$pitch_text_box" || fail "wheel down did not bring the pitch back"
# PageUp moves the thumb up (towards the top of the slider's picture), PageDown back. The
# focus comes with a click on the thumb, which leaves it where it is.
tap_at "$slider_at"; sleep 0.3
shot slider0
xdotool key Prior
shows not slider_up slider0 "$slider_box" || fail "PageUp did not move the slider"
xdotool key Next
shows slider_back slider0 "$slider_box" || fail "PageDown did not undo PageUp"
convert "$work/slider0.png" -crop "$slider_box" +repage "$work/c1.png"
convert "$work/slider_up.png" -crop "$slider_box" +repage "$work/c2.png"
# The box of what changed spans the old thumb in the middle and the new one: above the
# middle when the thumb went up.
moved=$(compare "$work/c1.png" "$work/c2.png" -compose Src -highlight-color white \
  -lowlight-color black "$work/d.png" 2>/dev/null; convert "$work/d.png" -format '%@' info:)
echo "PageUp changed ${moved}: the slider is 24x167"
y=${moved##*+}; h=${moved#*x}; h=${h%%+*}
awk -v y="$y" -v h="$h" 'BEGIN { exit !(y + h / 2 < 167 / 2) }' || fail "PageUp moved the thumb down ($moved)"
echo "the wheel and PageUp moved the pitch thumb up"

# 16. A fixed layout: the window manager is told the window cannot be resized or maximised.
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 662 by 502" && echo "$hints" | grep -q "maximum size: 662 by 502" \
  || fail "the window can be resized: $hints"
# Motif hints: flags, functions, decorations; maximise is function 0x10 and decoration 0x40.
motif=$(xprop -id "$wid" _MOTIF_WM_HINTS)
read -r functions decorations < <(echo "${motif#*=}" | tr -d ',' | awk '{ print $2, $3 }')
echo "motif hints: functions $functions, decorations $decorations"
[ $((functions & 0x10)) -eq 0 ] && [ $((decorations & 0x40)) -eq 0 ] ||
  fail "the window offers to be maximised: $motif"
echo "no maximise: a fixed size, and no such function or button"
