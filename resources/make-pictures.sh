#!/usr/bin/env bash
# Redraws the pictures under resources/ (bitmaps 105 and 107, icon 110 and the desktop icon
# sizes) with the small Qt program make-pictures.cpp. The results are committed; run this only
# after changing the drawing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -fPIC -o "$work/make-pictures" "$here/make-pictures.cpp" \
  $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make-pictures" "$here"
