#!/usr/bin/env bash
# What zentrova-repair's plan holds in memory on a table of records that
# are all odd: a sparse file of 3 GB, one column of width 1, so 1.5 billion
# records of 2 bytes whose flags are all 0x00. Plans it (a dry run: the
# result would be 3 GB of real bytes) with and without --odd-flags=live,
# under /usr/bin/time -v, and prints the peak resident set and the time of
# each; the plan keeps counts and ranges, never an entry per record.
# Usage: bench/repair_memory.sh [SIZE] [path/to/zentrova-repair] [FOLDER]
#   (defaults: 3G, build/release/repair/zentrova-repair, a new folder in build/)
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-3G}
program=${2:-build/release/repair/zentrova-repair}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian's package time)" >&2; exit 1; }
mkdir -p "${3:-build}"
work=$(mktemp -d -p "${3:-build}" repair-memory.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The header (counting every record) and one descriptor (C, width 1);
# the records sparse zeros.
truncate -s "$size" "$work/odd.dbf"
python3 - "$work/odd.dbf" <<'PY'
import os, struct, sys
records = (os.path.getsize(sys.argv[1]) - 65) // 2
header = struct.pack('<B3BiHH17xB2x', 3, 126, 1, 1, records, 32 + 33, 2, 0x65)
desc = struct.pack('<11sc4xBB14x', b'C', b'C', 1, 0)
with open(sys.argv[1], 'r+b') as f:
    f.write(header + desc + b'\r')
PY
echo "table: $(stat -c %s "$work/odd.dbf") bytes, sparse, records of 2 bytes flagged 0x00"

run() {
  local name=$1
  shift
  local status=0
  /usr/bin/time -v -o "$work/time.txt" "$program" "$@" "$work/odd.dbf" >"$work/out.txt" || status=$?
  local rss wall
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
  printf '%-34s status %2d, peak resident set %7d KB, %s\n' "$name" "$status" "$rss" "$wall"
  grep -E 'cannot mend|would mend' "$work/out.txt" | cut -c1-150 | sed 's/^/    /'
}
run "zentrova-repair (dry run)"
run "zentrova-repair --odd-flags=live" --odd-flags=live
