#!/usr/bin/env bash
# Starts REZO77 on FILE, or on the demo track when none is given.
set -euo pipefail
bin=$1; file=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "$file" ] && [ -f "$here/resources/demo.mp3" ]; then file="$here/resources/demo.mp3"; fi
if [ -n "$file" ]; then exec "$bin" "$file"; else exec "$bin"; fi
