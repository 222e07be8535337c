#!/usr/bin/env bash
# What zentrova-inspect --files-from holds in memory as the list grows:
# lists of 10,000, 100,000 and 1,000,000 names in a file (one in a hundred
# a real table, the rest missing files) and the same counts of one name
# from a pipe (yes x.dbf | head -n N), each run under /usr/bin/time -v,
# printing the peak resident set and the time; then an endless list on a
# pipe for TIME seconds, under a limit of 1 GB of address space. Given a
# second program (an older build), runs it beside the first, interleaved.
# Usage: bench/list_memory.sh [path/to/zentrova-inspect] [path/to/another] [TIME] [FOLDER]
#   (defaults: build/release/inspect/zentrova-inspect, none, 20, a new folder in build/)
# JOBS (default 4) is passed as --jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/inspect/zentrova-inspect}
other=${2:-}
seconds=${3:-20}
jobs=${JOBS:-4}
for p in "$program" $other; do
  [ -x "$p" ] || { echo "build the program first: $p" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian's package time)" >&2; exit 1; }
mkdir -p "${4:-build}"
work=$(mktemp -d -p "${4:-build}" list-memory.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A hundred small sound tables: a header, one C column of width 10, two
# records and the end marker.
mkdir "$work/tables"
python3 - "$work/tables" <<'PY'
import struct, sys
header = struct.pack('<B3BIHH20x', 3, 126, 1, 1, 2, 65, 11)
column = struct.pack('<11sc4xBB14x', b'NAME', b'C', 10, 0)
for i in range(100):
    with open(f'{sys.argv[1]}/t{i:02d}.dbf', 'wb') as f:
        f.write(header + column + b'\r' + b' abcdefghij' * 2 + b'\x1a')
PY
for n in 10000 100000 1000000; do
  awk -v n="$n" -v dir="$work" 'BEGIN {
    for (i = 0; i < n; i++)
      if (i % 100 == 0) printf "%s/tables/t%02d.dbf\n", dir, (i / 100) % 100;
      else printf "%s/missing/m%07d.dbf\n", dir, i
  }' >"$work/list.$n"
done

echo "date $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg), --jobs $jobs"

# run NAME PROGRAM INPUT ARGS...: the run under /usr/bin/time -v, its
# standard input from INPUT (a file, or - for the pipe on the way in).
report() {
  local name=$1 status=$2
  local rss wall
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
  printf '%-58s status %3d, peak resident set %8d KB, %s\n' "$name" "$status" "$rss" "$wall"
}
measure() {  # measure LABEL PROGRAM N
  local label=$1 p=$2 n=$3 status
  status=0
  /usr/bin/time -v -o "$work/time.txt" "$p" --quiet --jobs "$jobs" --files-from "$work/list.$n" >/dev/null || status=$?
  report "$label: a file of $n names" "$status"
  status=0
  yes x.dbf | head -n "$n" | /usr/bin/time -v -o "$work/time.txt" "$p" --quiet --jobs "$jobs" --files-from - \
    >/dev/null || status=$?
  report "$label: yes x.dbf | head -n $n" "$status"
}
endless() {  # endless LABEL PROGRAM
  local label=$1 p=$2 status
  status=0
  # The limit on address space makes a list held whole fail here, not in
  # the machine's memory; timeout ends a run that holds its ground.
  (ulimit -v 1000000 && yes x.dbf | /usr/bin/time -v -o "$work/time.txt" timeout "$seconds" "$p" --quiet --jobs "$jobs" \
    --files-from - >/dev/null) 2>"$work/error.txt" || status=$?
  report "$label: yes x.dbf, ${seconds} s, ulimit -v 1000000" "$status"
  grep -v '^Command' "$work/error.txt" | head -n 2 | cut -c1-120 | sed 's/^/    /' || true
}

for n in 10000 100000 1000000; do
  measure "$(basename "$program")" "$program" "$n"
  [ -z "$other" ] || measure "other" "$other" "$n"
done
endless "$(basename "$program")" "$program"
[ -z "$other" ] || endless "other" "$other"
echo "(status 2: the missing files; 124: ended by timeout after TIME seconds; 134: aborted)"
