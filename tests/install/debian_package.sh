#!/usr/bin/env bash
# The Debian package: CPack makes rezo77_VERSION_ARCH.deb of the finished build, lintian finds
# no error in it, apt-get installs it with its dependencies, the installed program answers
# --version, its desktop entry is valid and the controller files are in place; then it is
# removed again. Needs root (apt-get);
# skips (77) without it, or where rezo77 is installed already (it is not ours to remove).
set -uo pipefail
bin=${REZO77_BINARY:?}
build=$(cd "$(dirname "$bin")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skip: installing a package needs root"; exit 77; }
for tool in cpack apt-get dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done
if dpkg-query -W -f='${Status}' rezo77 2>/dev/null | grep -q 'ok installed'; then
  echo "skip: a rezo77 package is installed already"; exit 77
fi
work=$(mktemp -d)
installed=""
cleanup() {
  [ -n "$installed" ] && apt-get remove -y rezo77 >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A package folder of our own: the build's own `make deb` output is left alone.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
version=$("$bin" --version | awk '{print $2}')
deb="$work/rezo77_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work"; fail "no $(basename "$deb")"; }
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "no dependencies from dpkg-shlibdeps"
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian found errors"
fi

export DEBIAN_FRONTEND=noninteractive
installed=yes
apt-get install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install failed"; }
[ -x /usr/bin/rezo77 ] || fail "no /usr/bin/rezo77"
/usr/bin/rezo77 --version | grep -qx "rezo77 $version" || fail "the installed program's --version"
desktop-file-validate /usr/share/applications/rezo77.desktop || fail "installed desktop entry"
for f in /usr/share/man/man1/rezo77.1.gz /usr/share/doc/rezo77/copyright \
         /usr/share/icons/hicolor/48x48/apps/rezo77.png \
         /usr/share/rezo77/controllers/generic.map /usr/share/doc/rezo77/controllers.md; do
  [ -f "$f" ] || fail "missing $f"
done
apt-get remove -y rezo77 >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
installed=""
[ ! -e /usr/bin/rezo77 ] || fail "/usr/bin/rezo77 left after removal"
echo ok
