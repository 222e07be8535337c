#!/usr/bin/env bash
# Runs the program's window on a virtual display (Xvfb), types the path of a
# small sample table, presses Enter (which runs Start) and saves a picture of
# the window with its report.
# Usage: scripts/screenshot.sh [out.png]   (default: build/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."

out=$(realpath -m "${1:-build/screenshot.png}")

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Two records, NAME "C" 20 and AGE "N" 3.
python3 - "$work/people.dbf" <<'PY'
import struct, sys
def column(name, kind, width):
    return struct.pack('<11sc4xBB14x', name, kind, width, 0)
header = struct.pack('<B3BiHH20x', 3, 126, 1, 1, 2, 2 * 32 + 33, 24)
with open(sys.argv[1], 'wb') as f:
    f.write(header + column(b'NAME', b'C', 20) + column(b'AGE', b'N', 3) + b'\r'
            + b' Ann                  42' + b' Bob                   7' + b'\x1a')
PY

# Xvfb picks a free display and writes its number to the pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3
export DISPLAY=":$display"

build/release/app/zentrova >"$work/zentrova.log" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --name '^Zentrova$' | head -n 1)
xdotool windowfocus --sync "$window"
# The path box has the focus; Enter there presses Start, the default button.
xdotool type --delay 5 "$work/people.dbf"
xdotool key Return
sleep 0.5
import -window "$window" "$out"
echo "saved $out"
