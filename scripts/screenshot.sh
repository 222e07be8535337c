#!/usr/bin/env bash
# Runs the program's window on a virtual display (Xvfb), types the path of a
# copy of the sample table doc/sample/people.dbf, presses Enter (which runs
# Start) and saves a picture of the window with its report.
# Usage: scripts/screenshot.sh [out.png]   (default: build/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."

out=$(realpath -m "${1:-build/screenshot.png}")

# What building and running the program needs, and the virtual display,
# the typing and the picture; the program alone, in build/run, as
# scripts/run.sh builds it.
scripts/install-deps.sh screenshot
cmake --preset run >/dev/null
cmake --build --preset run -j "$(nproc)" >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The sample table, copied: the check stamps its date.
cp doc/sample/people.dbf "$work/people.dbf"

# Xvfb picks a free display and writes its number to the pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3
export DISPLAY=":$display"

build/run/app/zentrova >"$work/zentrova.log" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --name '^Zentrova$' | head -n 1)
xdotool windowfocus --sync "$window"
# The path box has the focus; Enter there presses Start, the default button.
xdotool type --delay 5 "$work/people.dbf"
xdotool key Return
sleep 0.5
import -window "$window" "$out"
echo "saved $out"
