#!/usr/bin/env bash
# Runs every benchmark program; each prints `figure NAME VALUE UNIT` lines.
set -uo pipefail
build=${1:-build}
status=0
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # not the *_autogen folders
  "$b" || status=1
done
# The real window under Xvfb, playing: on SDL, then on JACK.
bash "$(dirname "$0")/../bench/playing_cpu.sh" "$build/rezo77" || status=1
bash "$(dirname "$0")/../bench/playing_cpu.sh" "$build/rezo77" jack || status=1
# The same ruled by a timecode record played into the program's JACK inputs.
bash "$(dirname "$0")/../bench/playing_cpu.sh" "$build/rezo77" timecode || status=1
# A step of the timecode record's speed to the sound, 40 times.
bash "$(dirname "$0")/../bench/timecode_to_sound.sh" "$build/rezo77" || status=1
# A jog wheel's touch through JACK MIDI to the sound, 200 times.
bash "$(dirname "$0")/../bench/jog_to_sound.sh" "$build/rezo77" || status=1
# Three minutes of a sine on JACK while stress-ng loads both cores.
bash "$(dirname "$0")/../bench/jack_dropouts.sh" "$build/rezo77" || status=1
exit $status
