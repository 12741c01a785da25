#!/usr/bin/env bash
# Runs every benchmark program; each prints `figure NAME VALUE UNIT` lines.
set -uo pipefail
build=${1:-build}
status=0
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # not the *_autogen folders
  "$b" || status=1
done
exit $status
