#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) in
# build-fuzz and runs each for a short time from the seed corpus in fuzz/corpus/. Fails on
# the first finding (crash, sanitizer report, leak, timeout); the input that found it is left
# in build-fuzz/findings/.
#   FUZZ_SECONDS=30   time per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DREZO77_FUZZ=ON -DREZO77_SANITIZE=ON -DREZO77_TESTS=OFF -DREZO77_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target fuzz_targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings"
# The targets write each input (and its PCM) to scratch files here; libFuzzer ends without
# running exit handlers, so the folder is emptied by this script.
export TMPDIR="$PWD/$build/scratch"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT
status=0
for target in scan_mp3_header convert_mpg123 convert_ffmpeg; do
  case $target in
    scan_mp3_header) seeds=fuzz/corpus/scanner max_len=4096 ;;
    *) seeds=fuzz/corpus/converter max_len=16384 ;;
  esac
  # New inputs grow a working copy; the committed seeds stay as they are.
  work="$build/corpus-$target"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
      "$work" "$seeds" 2>"$build/fuzz-$target.log"; then
    echo "fuzz: $target found a fault:"
    tail -n 60 "$build/fuzz-$target.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/fuzz-$target.log" || true
  fi
done
exit $status
