#!/usr/bin/env bash
# Builds the Windows program, opens its window under wine on a virtual X
# display and saves a picture of the screen:
#   scripts/screenshot-win32.sh [OUTPUT.png [TABLE.dbf]]
# (default build/win32/zentrova-win32.png). With a table, its path is typed
# into the path box and Enter is pressed there, which presses Start, before
# the picture is taken.
set -euo pipefail
cd "$(dirname "$0")/.."

output=${1:-build/win32/zentrova-win32.png}
table=${2:-}
build=build/win32

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake >/dev/null
cmake --build "$build" --target zentrova -j 4 >/dev/null

# A display of its own, picked by the server.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r display <&3
export DISPLAY=":$display"
# A wine prefix of its own, so that ending it touches no test run.
state="$PWD/$build/wine-screenshot"
wine_pid=
cleanup() {
  if [ -n "$wine_pid" ]; then kill "$wine_pid" 2>/dev/null || true; fi
  WINEPREFIX="$state/prefix" wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# A wine desktop of its own draws the window's frame, caption and icon.
ZENTROVA_WINE_GRAPHICS=x11 cmake/wine-run.sh "$state" explorer /desktop=Zentrova,1024x768 "$build/app/zentrova.exe" &
wine_pid=$!

for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Zentrova"'; then break; fi
  sleep 0.2
done
# Give the controls time to paint.
sleep 2
if [ -n "$table" ]; then
  # Wine shows the Linux file system as drive Z:.
  windows_path="Z:$(realpath "$table" | tr / '\\')"
  xdotool type --delay 20 "$windows_path"
  xdotool key Return
  sleep 1
fi
import -window root "$output"
echo "saved $output"
