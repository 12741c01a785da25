#!/usr/bin/env bash
# Debug texts and problems on stderr: the temporary files' names, "Header found at ..." and the
# MP3's format reach stderr only with --debug or REZO77_DEBUG=1; a scripted session's log
# keeps them however it ran; a problem (a track that cannot be read) is on stderr always.
# (The window writes through the same output as the scripted session.)
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; exit 1; }
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy TEMP="$work/tmp"
unset DISPLAY WAYLAND_DISPLAY REZO77_DEBUG
mkdir -p "$TEMP"

debug_texts=("Using temporary files:" "Header found at 118 bytes." "MPEG-1 Layer 3")
cp "$src/resources/demo.mp3" "$work/demo.mp3"
printf 'drop %s\nwait 0.2\ndrop %s\nwait 0.2\n' "$work/missing.mp3" "$work/demo.mp3" >"$work/load.txt"
problem="Cannot read $work/missing.mp3: No such file or directory"

# how (env; extra options) | debug texts on stderr?
while IFS='|' read -r name envs opts want; do
  # shellcheck disable=SC2086
  env $envs timeout 60 "$bin" --script "$work/load.txt" --log "$work/$name.jsonl" $opts \
    >/dev/null 2>"$work/$name.err" || fail "$name: the session failed: $(cat "$work/$name.err")"
  for text in "${debug_texts[@]}"; do
    if [ "$want" = yes ]; then
      grep -qF "$text" "$work/$name.err" || fail "$name: stderr lacks '$text'"
    else
      ! grep -qF "$text" "$work/$name.err" || fail "$name: stderr has '$text'"
    fi
    grep -qF "$text" "$work/$name.jsonl" || fail "$name: the session's log lacks '$text'"
  done
  grep -qF "$problem" "$work/$name.err" || fail "$name: the reason the track cannot be read is not on stderr"
done <<EOF2
plain|REZO77_DEBUG=||no
flag|REZO77_DEBUG=|--debug|yes
env|REZO77_DEBUG=1||yes
env-off|REZO77_DEBUG=0||no
EOF2

echo ok
