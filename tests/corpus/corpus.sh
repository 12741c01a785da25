#!/usr/bin/env bash
# The corpus: scripted sessions that start, scratch, cue, jog, reverse, pick up, drop the needle,
# nudge, tap and play from a controller, each on three tracks and with both decoders. What they
# render and log must stay byte for byte what tests/corpus/hashes.txt holds: a change of the
# code's shape that changes the sound or the deck's state shows here.
# Usage: corpus.sh [--update]   (with --update the hashes are written anew)
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
here="$src/tests/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy TEMP="$work/temp"
unset DISPLAY WAYLAND_DISPLAY REZO77_DEBUG
mkdir -p "$work/temp"

tracks=(demo:resources/demo.mp3 mono:tests/fixtures/mono44-vbr-id3.mp3 s48:tests/fixtures/stereo48-vbr.mp3)
codecs=("mpg123:MPEG Layer-3 (mpg123)" "ffmpeg:MPEG Layer-3 (FFmpeg)")

: >"$work/hashes.txt"
status=0
for session in "$here"/sessions/*.txt; do
  name=$(basename "$session" .txt)
  for t in "${tracks[@]}"; do
    cp "$src/${t#*:}" "$work/${t%%:*}.mp3"
    for c in "${codecs[@]}"; do
      id="$name.${t%%:*}.${c%%:*}"
      { echo "select codec ${c#*:}"; sed "s|TRACK|$work/${t%%:*}.mp3|" "$session"; } >"$work/$id.txt"
      controller=()
      grep -q '^midi ' "$session" && controller=(--controller "$src/resources/controllers/generic.map")
      if ! timeout 120 "$bin" --script "$work/$id.txt" "${controller[@]}" \
          --render "$work/$id.wav" --log "$work/$id.jsonl" >/dev/null 2>"$work/$id.err"; then
        echo "FAIL: $id did not run:"; cat "$work/$id.err"; status=1; continue
      fi
      # The scratch folder's name is the run's own, and so is the instance number in the
      # temporary files' names: other copies running beside the corpus hold the lower ones.
      sed -i -E "s|$work|WORK|g; s|REZO77([FR])[0-9]+\.TMP|REZO77\1n.TMP|g" "$work/$id.jsonl"
      echo "$id $(sha256sum <"$work/$id.wav" | cut -c1-16) $(sha256sum <"$work/$id.jsonl" | cut -c1-16)" \
        >>"$work/hashes.txt"
    done
  done
done

if [ "${1:-}" = "--update" ]; then
  cp "$work/hashes.txt" "$here/hashes.txt"
  echo "wrote $(wc -l <"$here/hashes.txt") hashes"
  exit $status
fi
if ! diff "$here/hashes.txt" "$work/hashes.txt"; then
  echo "FAIL: the corpus renders differently (left: kept, right: now)"
  status=1
fi
[ $status -eq 0 ] && echo "corpus: $(wc -l <"$work/hashes.txt") sessions identical"
exit $status
