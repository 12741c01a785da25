#!/usr/bin/env bash
# Makes resources/demo.mp3, the record a newcomer finds on the platter: 32 seconds at 120 bpm,
# a kick on every beat, a hi-hat between, and a plucked bass line, synthesized with sox and
# encoded with lame.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

# One bar (4 beats of 0.5 s): kick on each beat, hat on each off-beat.
sox -n -r 44100 -c 1 kick.wav synth 0.25 sine 120-40 fade q 0.002 0.25 0.2 gain -3
sox -n -r 44100 -c 1 hat.wav synth 0.06 whitenoise highpass 6000 fade q 0.001 0.06 0.05 gain -14
sox -n -r 44100 -c 1 rest.wav trim 0 0.25
sox kick.wav rest.wav -p pad 0 0 | sox - half.wav trim 0 0.25
sox rest.wav hat.wav beatb.wav
sox half.wav beatb.wav beat.wav trim 0 0.5
sox beat.wav beat.wav beat.wav beat.wav bar.wav
# Sixteen bars of drums.
sox bar.wav bar.wav bar.wav bar.wav bar.wav bar.wav bar.wav bar.wav \
    bar.wav bar.wav bar.wav bar.wav bar.wav bar.wav bar.wav bar.wav drums.wav

# Bass: a four-bar phrase of plucked notes, eight to the bar.
notes=(A1 A1 A2 A1 C2 A1 G1 E1  F1 F1 F2 F1 A1 F1 E1 C1  G1 G1 G2 G1 B1 G1 D2 B1  E1 E1 E2 E1 G#1 E1 B1 G#1)
parts=()
i=0
for n in "${notes[@]}"; do
  sox -n -r 44100 -c 1 "n$i.wav" synth 0.25 pluck "$n" fade q 0.003 0.25 0.05 gain -6
  parts+=("n$i.wav"); i=$((i + 1))
done
sox "${parts[@]}" phrase.wav
sox phrase.wav phrase.wav phrase.wav phrase.wav bass.wav

# Lead: a slow chord pad, panned a little to the right, for a stereo picture.
sox -n -r 44100 -c 1 pad1.wav synth 8 sine A3 sine C4 sine E4 fade h 0.5 8 1 gain -20
sox -n -r 44100 -c 1 pad2.wav synth 8 sine F3 sine A3 sine C4 fade h 0.5 8 1 gain -20
sox pad1.wav pad2.wav pad1.wav pad2.wav pad.wav

sox -M drums.wav bass.wav left.wav remix 1,2 gain -2
sox -M drums.wav bass.wav pad.wav right.wav remix 1,2,3 gain -2
sox -M left.wav right.wav -b 16 mix.wav norm -1
lame --quiet -b 112 --tt "REZO77 demo" mix.wav "$here/resources/demo.mp3"
echo "wrote $here/resources/demo.mp3"
