#!/usr/bin/env bash
# What zentrova-repair --in-place costs on a big table: 2,000,000 records
# of 110 bytes (220 MB) whose header counts more records than the file
# holds, its last record cut, against copying the same file with cp and
# flushing the copy with sync, in the same run on the same disk. Each is
# run ROUNDS times on a fresh copy; prints each time, the medians and
# their ratio (the repair's target: at most 1.5).
# Usage: bench/repair_cost.sh [ROUNDS] [path/to/zentrova-repair] [FOLDER]
#   (defaults: 5, build/release/repair/zentrova-repair, a new folder in build/)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
program=${2:-build/release/repair/zentrova-repair}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
# On the disk, not in memory: the flushes are part of both costs.
mkdir -p "${3:-build}"
work=$(mktemp -d -p "${3:-build}" repair-cost.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Six columns of sound cells, 110 bytes a record with the flag; the header
# counts 100 records more than the file holds, and the file ends 50 bytes
# into a last record.
python3 - "$work/damaged.dbf" <<'PY'
import struct, sys
cols = [(b'NAME', b'C', 40, 0), (b'CITY', b'C', 40, 0), (b'AGE', b'N', 3, 0), (b'PRICE', b'N', 10, 2),
        (b'BORN', b'D', 8, 0), (b'NOTE', b'C', 7, 0), (b'ACTIVE', b'L', 1, 0)]
record_length = 1 + sum(c[2] for c in cols)
assert record_length == 110
records = 2000000
header = struct.pack('<B3BiHH17xB2x', 3, 126, 1, 1, records + 100, 32 * len(cols) + 33, record_length, 0x65)
desc = b''.join(struct.pack('<11sc4xBB14x', n, t, w, d) for n, t, w, d in cols)
def record(i):
    return (b' ' + (b'Name %d' % i).ljust(40) + (b'City %d' % (i % 977)).ljust(40) + b'%3d' % (i % 120) +
            b'%10.2f' % (i % 100003 / 7) + b'%04d%02d%02d' % (1930 + i % 90, i % 12 + 1, i % 28 + 1) +
            b'note   ' + b'TFYN?'[i % 5:i % 5 + 1])
batch = b''.join(record(i) for i in range(10000))
with open(sys.argv[1], 'wb') as f:
    f.write(header + desc + b'\r')
    for done in range(0, records, 10000):
        f.write(batch)
    f.write(record(0)[:50])
PY
size=$(stat -c %s "$work/damaged.dbf")

now() { date +%s.%N; }
copy_times=()
repair_times=()
for round in $(seq "$rounds"); do
  rm -f "$work"/t.dbf* "$work/copy.dbf"
  cp "$work/damaged.dbf" "$work/t.dbf"
  sync "$work/t.dbf"
  t0=$(now)
  cp "$work/damaged.dbf" "$work/copy.dbf"
  sync "$work/copy.dbf"
  t1=$(now)
  status=0
  "$program" --in-place "$work/t.dbf" >"$work/repair.out" || status=$?
  t2=$(now)
  [ "$status" -eq 1 ] || { cat "$work/repair.out"; echo "zentrova-repair ended with status $status" >&2; exit 1; }
  copy_times+=("$(python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$t0" "$t1")")
  repair_times+=("$(python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$t1" "$t2")")
  printf 'round %d: cp + sync %6.3f s, zentrova-repair --in-place %6.3f s\n' "$round" "${copy_times[-1]}" "${repair_times[-1]}"
done
grep -q "after: zentrova: 1, no warnings" "$work/repair.out" || { cat "$work/repair.out"; exit 1; }

python3 - "$size" "${#copy_times[@]}" "${copy_times[@]}" "${repair_times[@]}" <<'PY'
import statistics, sys
size, n = int(sys.argv[1]), int(sys.argv[2])
copy, repair = [float(x) for x in sys.argv[3:3 + n]], [float(x) for x in sys.argv[3 + n:]]
c, r = statistics.median(copy), statistics.median(repair)
print(f"table: {size / 1e6:.0f} MB, 2,000,000 whole records, the count 100 too large, a partial record at the end")
print(f"cp + sync:                 median {c:6.3f} s ({size / c / 1e6:6.0f} MB/s)")
print(f"zentrova-repair --in-place: median {r:6.3f} s ({size / r / 1e6:6.0f} MB/s)")
print(f"ratio (repair / cp + sync): {r / c:.2f} (target: at most 1.5)")
PY
