#!/usr/bin/env bash
# --render writes the session's sound as it plays, as the recorder does: ten minutes of a
# session (106 MB of sound) never sit in memory, and the file is the whole session.
set -uo pipefail
bin=${REZO77_BINARY:?}
src=${REZO77_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && sed 's/^/  stderr: /' "$work/err"; exit 1; }
mkdir -p "$work/tmp"
export TEMP="$work/tmp"
printf 'drop "%s"\nclick start\nwait 600\n' "$src/tests/fixtures/stereo44-cbr128.mp3" >"$work/set.txt"

# The peak resident memory of the session, in MiB.
peak=$(python3 - "$bin" "$work" <<'PY'
import resource, subprocess, sys
bin, work = sys.argv[1], sys.argv[2]
with open(work + "/err", "w") as err:
    code = subprocess.call([bin, "--script", work + "/set.txt", "--render", work + "/render.wav"],
                           stdout=subprocess.DEVNULL, stderr=err)
if code != 0:
    sys.exit("exit %d" % code)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)
PY
) || fail "the session failed: $peak"
echo "peak memory: $peak MiB"
[ "$peak" -lt 80 ] || fail "the render held the session in memory: $peak MiB at the peak"
frames=$(python3 "$src/tests/kit/wav_check.py" valid "$work/render.wav") || fail "no valid render"
[ "$frames" -ge $((600 * 44100)) ] || fail "the render holds $frames frames, not ten minutes"
echo ok
