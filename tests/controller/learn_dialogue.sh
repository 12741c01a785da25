#!/usr/bin/env bash
# `rezo77 --learn-controller MAPFILE` never loses a mapping: an existing MAPFILE is refused as
# --record refuses one (exit 2, the file untouched), and a dialogue that ends before its end
# (the end of input, Ctrl+D; SIGTERM; SIGINT, at the first prompt or a later one) or learns
# nothing writes nothing, says so and exits 1, at once. The dialogue listens to a JACK server
# of the test's own; skips (77) only when jackd cannot start.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/own-jack"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.out; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f"; done; exit 1; }

# An existing MAPFILE: a mapping, an empty file, a link to a mapping. Nothing is asked.
printf 'start note 1 0x0b\n' >"$work/mine.map"
: >"$work/empty.map"
ln -s "$work/mine.map" "$work/link.map"
for f in mine.map empty.map link.map; do
  before=$(cat "$work/$f")
  "$bin" --learn-controller "$work/$f" </dev/null >"$work/refused.out" 2>&1
  code=$?
  [ "$code" -eq 2 ] || fail "$f: exit $code over an existing file, expected 2"
  grep -qxF "rezo77: $work/$f exists; --learn-controller never overwrites a file" "$work/refused.out" ||
    fail "$f: no message about the existing file"
  [ "$(cat "$work/$f")" = "$before" ] || fail "$f was changed"
done
[ -L "$work/link.map" ] || fail "the link was replaced"

own_jack "$work/jackd.log"

# Ends the dialogue in one way once it asks its question number N (1: the first); the
# dialogue must end with exit 1, the reason on stderr and no file. enter_first: Enters
# before the end, which skip that many steps.
# how | Enters first | the line on stderr
cases=(
  "eof|0|the dialogue was ended (end of input)"
  "TERM|0|the dialogue was stopped by a signal"
  "INT|0|the dialogue was stopped by a signal"
  "TERM|3|the dialogue was stopped by a signal"
  "INT|5|the dialogue was stopped by a signal"
  "eof|19|nothing was learnt"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r how enters why <<<"$c"
  n=$((n + 1))
  map="$work/new$n.map"
  rm -f "$work/in"; mkfifo "$work/in"
  "$bin" --learn-controller "$map" <"$work/in" >"$work/dialogue.out" 2>&1 &
  learn=$!
  pids+=($learn)
  exec 8>"$work/in"
  wait_for "$work/dialogue.out" "Touch the jog wheel"
  for _ in $(seq "$enters"); do
    asked=$(grep -c . "$work/dialogue.out")
    echo >&8
    # The next question (the fader steps wait a moment after the last one).
    for _ in $(seq 100); do [ "$(grep -c . "$work/dialogue.out")" -gt "$asked" ] && break; sleep 0.05; done
  done
  case $how in
    eof) exec 8>&- ;;
    *) kill -"$how" "$learn" ;;
  esac
  # It ends at once: well within 10 s (a dialogue that waits on is killed there).
  for _ in $(seq 100); do kill -0 "$learn" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$learn" 2>/dev/null && { kill -9 "$learn"; fail "$how after $enters Enters: the dialogue went on"; }
  wait "$learn"
  code=$?
  exec 8>&- 2>/dev/null
  [ "$code" -eq 1 ] || fail "$how after $enters Enters: exit $code, expected 1"
  grep -qxF "rezo77: $why; nothing written to $map" "$work/dialogue.out" ||
    fail "$how after $enters Enters: no \"$why\""
  [ ! -e "$map" ] || fail "$how after $enters Enters: $map was written"
done
echo ok
