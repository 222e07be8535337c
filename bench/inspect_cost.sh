#!/usr/bin/env bash
# What zentrova-inspect costs over many small tables: the program with all
# cores and with one, against a shell loop of shapelib's dbfinfo over the
# same files, all timed in one run. Prints tables per second and the ratio.
# Usage: bench/inspect_cost.sh [COUNT] [path/to/zentrova-inspect]
#   (defaults: 100000, build/release/inspect/zentrova-inspect)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-100000}
program=${2:-build/release/inspect/zentrova-inspect}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
command -v dbfinfo >/dev/null || { echo "needs dbfinfo (apt-get install shapelib)" >&2; exit 1; }

# In memory when the machine has it, so that the disk does not decide.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

# count tables in folders of 1000: three columns and five records each;
# every tenth one claims a record more than it holds.
python3 - "$work/tables" "$count" <<'PY'
import os, struct, sys
root, count = sys.argv[1], int(sys.argv[2])
cols = [(b'NAME', b'C', 20), (b'AGE', b'N', 3), (b'BORN', b'D', 8)]
record_length = 1 + sum(c[2] for c in cols)
desc = b''.join(struct.pack('<11sc4xBB14x', n, t, w, 0) for n, t, w in cols)
records = b''.join(b' ' + (b'Name %d' % i).ljust(20) + b'%3d' % (20 + i) + b'19700101' for i in range(5))
def table(claimed):
    header = struct.pack('<B3BiHH17xB2x', 3, 126, 1, 1, claimed, 32 * len(cols) + 33, record_length, 0x65)
    return header + desc + b'\r' + records + b'\x1a'
sound, damaged = table(5), table(6)
for i in range(count):
    folder = os.path.join(root, 'f%03d' % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder)
    with open(os.path.join(folder, 't%05d.dbf' % i), 'wb') as f:
        f.write(damaged if i % 10 == 0 else sound)
PY

now() { date +%s.%N; }
rate() { python3 -c "import sys; n, a, b = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]); print(f'{b - a:8.2f} s {n / (b - a):10.0f} tables/s')" "$@"; }

cores=$(nproc)
t0=$(now)
"$program" --quiet "$work/tables" >"$work/inspect.out" || true
t1=$(now)
"$program" --quiet --jobs 1 "$work/tables" >/dev/null || true
t2=$(now)
for f in "$work"/tables/*/*.dbf; do dbfinfo "$f" >/dev/null 2>&1 || true; done
t3=$(now)

echo "tables: $count, of which $(grep -c '^! records' "$work/inspect.out") reported with a record count that does not match"
echo "zentrova-inspect, $cores jobs: $(rate "$count" "$t0" "$t1")"
echo "zentrova-inspect, 1 job:    $(rate "$count" "$t1" "$t2")"
echo "dbfinfo loop:               $(rate "$count" "$t2" "$t3")"
python3 -c "import sys; a, b, c, d = map(float, sys.argv[1:]); print(f'ratio (dbfinfo loop time / zentrova-inspect time): all cores {(d - c) / (b - a):.1f}, one job {(d - c) / (c - b):.1f}')" "$t0" "$t1" "$t2" "$t3"
