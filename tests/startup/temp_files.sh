#!/usr/bin/env bash
# The temporary files: with TEMP unset they go to a private folder of the user's; a FIFO
# planted at their path neither hangs the load nor is written to; what a copy killed with -9
# left behind goes at the next start; and scripted sessions take their instance numbers from
# the same machine-wide locks as the window, so two at once, or one beside a window, in one
# TEMP render exactly what one alone renders.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/long-track"
. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; exit 1; }
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# The start-up lines (temporary files, the MP3 header) are debug texts: on stderr when asked.
export REZO77_DEBUG=1
unset DISPLAY WAYLAND_DISPLAY

cp "$src/resources/demo.mp3" "$work/demo.mp3"
cat >"$work/play.txt" <<EOF2
drop $work/demo.mp3
press start
wait 0.05
release start
wait 3
EOF2
# session NAME [ENV...]: a scripted session; its stderr in NAME.err, its render in NAME.wav.
session() {
  local name=$1; shift
  env "$@" timeout 60 "$bin" --script "$work/play.txt" --render "$work/$name.wav" \
    2>"$work/$name.err" >/dev/null
}
used_folder() { sed -n '/^Using temporary files:/{n;p;q}' "$1" | xargs dirname; }

# 1. TEMP unset: $XDG_RUNTIME_DIR/rezo77, made with mode 0700; else rezo77-UID under TMPDIR.
mkdir -p "$work/run" "$work/tmpdir"
session private -u TEMP XDG_RUNTIME_DIR="$work/run" || fail "session with XDG_RUNTIME_DIR"
[ "$(used_folder "$work/private.err")" = "$work/run/rezo77" ] || fail "not in the runtime folder"
[ "$(stat -c %a "$work/run/rezo77")" = 700 ] || fail "the private folder is open to others"
session private2 -u TEMP -u XDG_RUNTIME_DIR TMPDIR="$work/tmpdir" || fail "session with TMPDIR"
[ "$(used_folder "$work/private2.err")" = "$work/tmpdir/rezo77-$(id -u)" ] ||
  fail "not in rezo77-UID under TMPDIR"
cmp -s "$work/private.wav" "$work/private2.wav" || fail "the two renders differ"

# 2. A FIFO at every temporary path (nobody reads it): the load neither hangs nor writes
#    into it; the files are made anew.
mkdir -p "$work/shared"
for n in 0 1 2 3 4 5 6 7; do mkfifo "$work/shared/REZO77F$n.TMP" "$work/shared/REZO77R$n.TMP"; done
session fifo TEMP="$work/shared"; code=$?
[ "$code" -eq 0 ] || fail "the session with FIFOs planted ended with $code (124: it hung)"
cmp -s "$work/private.wav" "$work/fifo.wav" || fail "the render with FIFOs planted differs"
rm -f "$work/shared"/*

# 3. kill -9 leaves the files of its number; the next start removes them (no copy holds
#    that number any more), and leaves alone what is not a regular file of ours.
make_long_track "$work/long.mp3" 2; made=$?
[ $made -eq 77 ] && { echo "skip: sox or lame missing"; exit 77; }
mkdir -p "$work/crash"
TEMP="$work/crash" "$bin" "$work/long.mp3" >"$work/crash.log" 2>&1 &
app_pid=$!
wait_for_size "$work/crash/REZO77F*.TMP" 1000000 30 || fail "the window did not load"
kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
ls "$work/crash"/REZO77F*.TMP >/dev/null 2>&1 || fail "kill -9 left nothing to clean up"
ln -s "$work/demo.mp3" "$work/crash/REZO77F99.TMP"
session after-crash TEMP="$work/crash" || fail "session after the crash"
[ "$(ls "$work/crash")" = "REZO77F99.TMP" ] || fail "left behind: $(ls "$work/crash")"
[ -f "$work/demo.mp3" ] || fail "the link's target went"

# 4. Two sessions at once, and one beside a window, in one TEMP: different numbers, and
#    each renders what a session alone renders.
mkdir -p "$work/busy"
TEMP="$work/busy" "$bin" "$work/long.mp3" >"$work/window.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q "Using temporary files" "$work/window.log" && break; sleep 0.1; done
session one TEMP="$work/busy" & one=$!
session two TEMP="$work/busy" & two=$!
wait $one || fail "the first of two sessions failed"
wait $two || fail "the second of two sessions failed"
kill -TERM "$app_pid"; wait_for_exit "$app_pid" 10; app_pid=""
names=$(cat "$work/window.log" "$work/one.err" "$work/two.err" | grep -o 'REZO77F[0-9]*\.TMP' | sort)
[ "$(sort -u <<<"$names" | wc -l)" -eq 3 ] || fail "shared instance numbers: $names"
cmp -s "$work/private.wav" "$work/one.wav" || fail "the first concurrent render differs"
cmp -s "$work/private.wav" "$work/two.wav" || fail "the second concurrent render differs"
[ -z "$(ls -A "$work/busy")" ] || fail "left in the shared TEMP: $(ls "$work/busy")"
echo ok
