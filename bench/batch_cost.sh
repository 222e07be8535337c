#!/usr/bin/env bash
# Measures what one batch check costs per process: the real program against
# a bare C program doing the same file operations, on the same table.
# Usage: bench/batch_cost.sh [path/to/zentrova]   (default: build/release/app/zentrova)
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/app/zentrova}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/zentrova" "$work/bare"
cp "$program" "$work/zentrova/zentrova"
cc -O2 -o "$work/bare/bare_check" bench/bare_check.c

# A table of 20 columns and 1000 records of 100 bytes.
python3 - "$work/t.dbf" <<'PY'
import struct, sys
cols = 20
header = struct.pack('<B3BiHH20x', 3, 126, 1, 1, 1000, 32 * cols + 33, 101)
desc = b''.join(struct.pack('<11sc4xBB14x', b'COL%02d' % i, b'C', 5, 0) for i in range(cols))
with open(sys.argv[1], 'wb') as f:
    f.write(header + desc + b'\r' + (b' ' + b'x' * 100) * 1000 + b'\x1a')
PY

hyperfine -N --warmup 50 --runs "${RUNS:-2000}" --style basic --export-json "$work/times.json" \
  --command-name "bare C" "$work/bare/bare_check check $work/t.dbf" \
  --command-name "zentrova" "$work/zentrova/zentrova check $work/t.dbf"
python3 - "$work/times.json" <<'PY'
import json, sys
r = {x['command']: x for x in json.load(open(sys.argv[1]))['results']}
bare, prog = r['bare C'], r['zentrova']
for name, x in (('bare C', bare), ('zentrova', prog)):
    print(f"{name:9} mean {x['mean'] * 1e6:7.1f} us  median {x['median'] * 1e6:7.1f} us")
print(f"ratio (mean) {prog['mean'] / bare['mean']:.2f}, (median) {prog['median'] / bare['median']:.2f}")
PY
echo "flags: bare C $(cat "$work/bare/flag"), zentrova $(cat "$work/zentrova/flag")"
