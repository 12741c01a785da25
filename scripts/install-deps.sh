#!/usr/bin/env bash
# Installs every Debian package that building, running and testing REZO77 need.
# Idempotent; runs apt-get as root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev libgl-dev qt6-wayland
  libsdl2-dev
  libmpg123-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
  libsamplerate0-dev
  librtmidi-dev jackd2 libjack-jackd2-dev libasound2-dev stress-ng
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  lame sox ffmpeg
  xvfb xauth x11-utils xdotool imagemagick desktop-file-utils man-db
  weston libgl1-mesa-dri
  fonts-dejavu-core
  dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to allow realtime scheduling; the tests run it without.
echo "jackd2 jackd/tweak_rt_limits boolean false" | as_root debconf-set-selections
as_root apt-get update
as_root apt-get install -y --no-install-recommends "${missing[@]}"
