#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry (opening audio/mpeg), the icon in the
# hicolor theme and the manual page where Linux desktops and man look for them, and the
# controller files (the generic mapping, its guide) where the manual page says they are.
set -uo pipefail
bin=${REZO77_BINARY:?}
build=$(cd "$(dirname "$bin")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "install failed"
for f in bin/rezo77 share/applications/rezo77.desktop share/man/man1/rezo77.1.gz \
         share/icons/hicolor/48x48/apps/rezo77.png share/icons/hicolor/256x256/apps/rezo77.png \
         share/rezo77/controllers/generic.map share/doc/rezo77/controllers.md; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
# The shipped mapping is the one in the sources, and the manual page names where it went.
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
cmp -s "$src/resources/controllers/generic.map" "$prefix/share/rezo77/controllers/generic.map" ||
  fail "the installed generic.map is not the sources'"
for path in /usr/share/rezo77/controllers/generic.map /usr/share/doc/rezo77/controllers.md; do
  zgrep -qF -- "$path" "$prefix/share/man/man1/rezo77.1.gz" || fail "the manual page does not name $path"
done
desktop="$prefix/share/applications/rezo77.desktop"
grep -q '^MimeType=.*audio/mpeg;' "$desktop" || fail "the desktop entry does not open audio/mpeg"
grep -q '^Exec=rezo77 -- %f$' "$desktop" || fail "the desktop entry does not pass the file after --"
grep -q '^Icon=rezo77$' "$desktop" || fail "the desktop entry has no themed icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop entry not valid"
fi
"$prefix/bin/rezo77" --version | grep -Eq '^rezo77 [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version"
"$prefix/bin/rezo77" --help | grep -q -- '--script' || fail "--help"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/rezo77.1.gz" 2>/dev/null | grep -q 'virtual vinyl turntable' ||
    fail "manual page does not read"
fi
echo ok
