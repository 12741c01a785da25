#!/usr/bin/env bash
# The command line: -h/--help prints the usage (options, keys, where the temporary files go and
# the disk they need, the manual page) and exits 0; an unknown option, a missing value, or a
# script that is a folder, a device or a file too large is a usage error (exit 2, nothing
# runs); a track whose name starts with '-' loads after --.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
. "$src/tests/kit/long-track"
. "$src/tests/kit/own-display"
own_work
fail() { echo "FAIL: $*"; exit 1; }
export TEMP="$work/tmp" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$TEMP"
unset DISPLAY WAYLAND_DISPLAY

for help in -h --help; do
  out=$(timeout 20 "$bin" "$help" 2>"$work/err"); code=$?
  [ "$code" -eq 0 ] || fail "$help: exit status $code"
  [ ! -s "$work/err" ] || fail "$help wrote to stderr"
  for want in "--script SCRIPT" "--render OUT.wav" "--log OUT.jsonl" "-h, --help" "--version" \
              "Space " "Ctrl+Shift+S" "Shift+Tab" "REZO77F<n>.TMP" "10 MB" "XDG_RUNTIME_DIR" \
              "man rezo77" "Ctrl+O" "--debug"; do
    grep -qF -- "$want" <<<"$out" || fail "$help does not mention '$want'"
  done
done
"$bin" --version | grep -Eq '^rezo77 [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version"

truncate -s 17M "$work/huge-script"
mkdir "$work/folder"
# args | what stderr says
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  timeout 20 "$bin" $args >/dev/null 2>"$work/err"; code=$?
  [ "$code" -eq 2 ] || fail "'$args': exit status $code, expected 2"
  grep -qF -- "$want" "$work/err" || fail "'$args': stderr lacks '$want': $(cat "$work/err")"
done <<EOF2
-x|unknown option '-x'
--verbose|unknown option '--verbose'
--script|--script needs SCRIPT
--render out.wav|--render and --log go with --script
--script $work/folder|is not a regular file
--script /dev/zero|is not a regular file
--script $work/missing|No such file or directory
--script $work/huge-script|is longer than 16 MiB
EOF2

# A track named "-demo.mp3" is a file after --: the window loads it (the header line comes
# from its scan, a debug text), then SIGTERM closes it.
cp "$src/resources/demo.mp3" "$work/-demo.mp3"
(cd "$work" && exec "$bin" --debug -- -demo.mp3) >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q "MPEG-1 Layer 3" "$work/app.log" && break; sleep 0.1; done
grep -q "MPEG-1 Layer 3" "$work/app.log" || fail "-- -demo.mp3 did not load: $(cat "$work/app.log")"
kill -TERM "$app_pid"
wait_for_exit "$app_pid" 10 || fail "still running after SIGTERM"
app_pid=""
echo ok
