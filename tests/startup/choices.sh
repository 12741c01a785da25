#!/usr/bin/env bash
# The choices of a run on the command line: --device, --decoder and --channels name an entry
# of the window's lists by (part of) its name, or it is a usage error (exit 2) that lists the
# entries; --buffer takes a power of two of frames, --jack-connect 'none' or two ports,
# --timecode one of the five formats and --timecode-input one of its forms (only with it). The
# choices are kept in the user's configuration file for the next start; a window started
# without them and left as it was writes nothing there.
set -uo pipefail
# The load is watched for by its debug texts on stderr.
export REZO77_DEBUG=1
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/long-track"
. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; exit 1; }
export TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" JACK_DEFAULT_SERVER="rezo77-none-$$"
mkdir -p "$TEMP"
conf="$XDG_CONFIG_HOME/rezo77/rezo77.conf"

# args | what stderr says (every line must be there)
while IFS='|' read -r args want1 want2; do
  # shellcheck disable=SC2086
  timeout 20 "$bin" $args >/dev/null 2>"$work/err"; code=$?
  [ "$code" -eq 2 ] || fail "'$args': exit status $code, expected 2"
  for want in "$want1" "$want2"; do
    grep -qxF -- "$want" "$work/err" || fail "'$args': stderr lacks '$want': $(cat "$work/err")"
  done
done <<EOF2
--device nowhere|rezo77: --device 'nowhere' matches no sound output; the sound outputs here are:|  Default output
--decoder lame|rezo77: --decoder 'lame' matches no decoder; the decoders here are:|  MPEG Layer-3 (mpg123)
--channels both|  Stereo|  Right
--buffer 768|rezo77: --buffer takes a power of two from 64 to 8192 frames, not '768'|Try 'rezo77 --help'.
--buffer 1k|rezo77: --buffer takes a power of two from 64 to 8192 frames, not '1k'|Try 'rezo77 --help'.
--jack-connect system:playback_1|rezo77: --jack-connect takes 'none' or two port names as LEFT,RIGHT, not 'system:playback_1'|Try 'rezo77 --help'.
--script $src/resources/demo.mp3 --device default|rezo77: a scripted session plays on its own output: no --device, --decoder, --channels, --buffer or --jack-connect|Try 'rezo77 --help'.
--timecode serato_9|rezo77: --timecode 'serato_9' is no timecode format; they are:|  traktor_b
--timecode serato_2a --timecode-input jack:system:capture_1|rezo77: --timecode-input takes jack, jack:none, jack:LEFT,RIGHT, sdl or sdl:NAME, not 'jack:system:capture_1'|Try 'rezo77 --help'.
--timecode-input sdl|rezo77: --timecode-input goes with --timecode|Try 'rezo77 --help'.
--script $src/resources/demo.mp3 --timecode traktor_a|rezo77: a scripted session plays on its own output: no --timecode|Try 'rezo77 --help'.
EOF2
[ ! -e "$conf" ] || fail "a usage error wrote the configuration"

# run_window ARGS...: the window with the demo track, closed once it has loaded.
run_window() {
  "$bin" "$@" "$src/resources/demo.mp3" >"$work/app.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do grep -q "MPEG-1 Layer 3" "$work/app.log" && break; sleep 0.1; done
  grep -q "MPEG-1 Layer 3" "$work/app.log" || fail "$*: no load: $(cat "$work/app.log")"
  kill -TERM "$app_pid"
  wait_for_exit "$app_pid" 10 || fail "$*: still running after SIGTERM"
  app_pid=""
}

run_window
[ ! -e "$conf" ] || fail "a window without choices wrote the configuration: $(cat "$conf")"

run_window --decoder MPG123 --channels lef --buffer 512 --device default
for want in "decoder=MPEG Layer-3 (mpg123)" "channels=Left" "buffer=512" "device=Default output"; do
  grep -qxF "$want" "$conf" || fail "the configuration lacks '$want': $(cat "$conf")"
done
cp "$conf" "$work/kept.conf"
# The next start takes them; left as it was, the window writes nothing new.
run_window
cmp -s "$conf" "$work/kept.conf" || fail "the configuration changed: $(cat "$conf")"
echo ok
