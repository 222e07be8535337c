#!/usr/bin/env bash
# Installs from Debian's packages everything the project needs to build,
# test and run. Safe to run again.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  qt6-base-dev fonts-dejavu-core
  xvfb xauth xdotool imagemagick
  python3 hyperfine
  # Independent DBF tools the interop tests run as black boxes.
  shapelib gdal-bin python3-dbfread
  # The Windows build and its tests under wine with a Russian locale.
  mingw-w64 g++-mingw-w64-i686-posix wine wine32:i386 locales
  # The Windows window's screenshot: window names on the display, wine's fonts.
  x11-utils fonts-wine
)

# wine32 comes from the 32-bit architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
