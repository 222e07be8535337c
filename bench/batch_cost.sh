#!/usr/bin/env bash
# What one batch check costs per process, side by side in one hyperfine run
# per table: the program's check, a bare C program doing the same file
# operations linked with the dynamic C library (the floor), the same program
# linked fully static, and shapelib's dbfinfo reading the same table, each
# started the same way. Three tables: a small one, one of 255 columns and
# one of 2,000,000 records. Prints each mean, median and minimum and its
# ratio to the dynamic floor (the median and the minimum are the steadier
# figures on a loaded machine).
# Usage: bench/batch_cost.sh [path/to/zentrova]   (default: build/release/app/zentrova)
#        RUNS=1000 bench/batch_cost.sh ...        (runs per command, default 300)
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/app/zentrova}
runs=${RUNS:-300}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
for tool in hyperfine dbfinfo python3 cc; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each program in a folder of its own: the check writes its flag beside it.
mkdir "$work/zentrova" "$work/dynamic" "$work/static" "$work/tables"
cp "$program" "$work/zentrova/zentrova"
cc -O2 -o "$work/dynamic/bare_check" bench/bare_check.c
cc -O2 -static -o "$work/static/bare_check" bench/bare_check.c
bench/batch_tables.py "$work/tables"

if ldd "$program" >/dev/null 2>&1; then linked="dynamically"; else linked="statically"; fi
echo "zentrova: $program, linked $linked; $runs runs of each command per table"
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for table in small wide long; do
  t="$work/tables/$table.dbf"
  rm -f "$work"/*/flag
  hyperfine -N --warmup 20 --runs "$runs" --style none --export-json "$work/$table.json" \
    --command-name "zentrova check" "$work/zentrova/zentrova check $t" \
    --command-name "bare C, dynamic" "$work/dynamic/bare_check check $t" \
    --command-name "bare C, static" "$work/static/bare_check check $t" \
    --command-name "dbfinfo" "dbfinfo $t" 2>"$work/$table.warnings"
  for who in zentrova dynamic static; do
    [ "$(cat "$work/$who/flag" 2>/dev/null)" = 1 ] || { echo "$who did not check $table.dbf" >&2; exit 1; }
  done
  python3 - "$work/$table.json" "$table" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))['results']
floor = next(r for r in results if r['command'] == 'bare C, dynamic')
print(f"\n{sys.argv[2]}.dbf")
print(f"  {'':16} {'mean':>9} {'median':>9} {'min':>9}   / floor: mean median  min")
for r in results:
    print(f"  {r['command']:16} {r['mean'] * 1e6:6.0f} us {r['median'] * 1e6:6.0f} us {r['min'] * 1e6:6.0f} us"
          f"         {r['mean'] / floor['mean']:5.2f} {r['median'] / floor['median']:5.2f} {r['min'] / floor['min']:5.2f}")
PY
  if grep -q outliers "$work/$table.warnings"; then echo "  (hyperfine saw statistical outliers: other load on the machine)"; fi
done
