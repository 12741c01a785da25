#!/usr/bin/env bash
# SDL's audio thread runs at real-time priority (FIFO) where the system grants it, and says
# once on stderr when it does not: the window played on SDL's dummy driver with and without
# the capability to raise a thread's priority (CAP_SYS_NICE; no rtkit on this bus-less box).
# The case with the capability runs only where the test has it.
set -uo pipefail
# The load is watched for by its debug texts on stderr.
export REZO77_DEBUG=1
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/long-track"
. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; exit 1; }
command -v setpriv >/dev/null || { echo "skip: setpriv missing"; exit 77; }
export TEMP="$work/tmp" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy JACK_DEFAULT_SERVER="rezo77-none-$$"
unset DBUS_SYSTEM_BUS_ADDRESS
mkdir -p "$TEMP"
said="sound: the audio thread could not get real-time priority; it may drop out when the machine is busy"

# has_nice: the test may raise a thread to real-time priority (CAP_SYS_NICE, bit 23).
has_nice() { (( 0x$(sed -n 's/^CapEff:\s*//p' /proc/self/status) >> 23 & 1 )); }

# how | lines of the message | the audio thread's scheduling class
while IFS='|' read -r how lines class; do
  [ "$how" = keep ] && ! has_nice && { echo "skip the case with the capability: not here"; continue; }
  prefix=()
  [ "$how" = drop ] && prefix=(setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice)
  "${prefix[@]}" "$bin" "$src/resources/demo.mp3" >"$work/app.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do grep -q "MPEG-1 Layer 3" "$work/app.log" && break; sleep 0.1; done
  sleep 1  # a few ticks of playing buffers: the output is polled
  got=$(ps -L -o cls=,comm= -p "$app_pid" | awk '$2 ~ /^SDLAudio/ { print $1 }' | head -1)
  kill -TERM "$app_pid"
  wait_for_exit "$app_pid" 10 || fail "$how: still running after SIGTERM"
  app_pid=""
  [ "$got" = "$class" ] || fail "$how: the audio thread runs as '$got', not $class"
  n=$(grep -cxF "$said" "$work/app.log")
  [ "$n" -eq "$lines" ] || fail "$how: the message came $n times, not $lines: $(cat "$work/app.log")"
done <<EOF2
drop|1|TS
keep|0|FF
EOF2
echo ok
