#!/usr/bin/env bash
# What zentrova-inspect costs over many small tables, beside the floor of
# bench/bare_walk.c in the same run: a bare C walk that opens each table,
# reads its first megabyte in one read, counts the flags and closes it,
# with all cores and with one job, the tool the same way (--quiet), and
# with all cores its --json report of every table, to /dev/null and to a
# new file, in memory (under /dev/shm with the tables) and on the disk's
# file system (in build/), and beside each file the floor of its writing
# alone: bench/bare_write.c writing the same bytes to a new file there
# from one thread in writes of 64 KiB. Each is timed several times,
# interleaved, and the best run counts. Prints tables per second, the
# tool's time as a multiple of the walk's with the targets (at most 1.5
# with all cores, --json too, at most 2 with one job), --json to a file
# beside the slower of the walk and that write (what a run writing while
# it inspects could reach), the
# system calls per table of each (by strace, when it is there, on one
# folder of 1000), and a shell loop of shapelib's dbfinfo over the same
# files.
# Usage: bench/inspect_cost.sh [COUNT] [path/to/zentrova-inspect]
#   (defaults: 100000, build/release/inspect/zentrova-inspect)
#   RUNS=N: timed runs of each (default 3)
#   DBFINFO=0: without the dbfinfo loop (minutes over 100,000 tables)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-100000}
program=${2:-build/release/inspect/zentrova-inspect}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
for tool in dbfinfo cc python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
runs=${RUNS:-3}

# In memory when the machine has it, so that the disk does not decide.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
# Where a user's reports would go: a file system on a disk.
disk=$(mktemp -d -p build)
trap 'rm -rf "$work" "$disk"' EXIT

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

cc -O2 -pthread -o "$work/bare_walk" bench/bare_walk.c
cc -O2 -o "$work/bare_write" bench/bare_write.c
cores=$(nproc)

# The best of the runs of a command, in seconds; its output goes to a new
# file $work/NAME.out (the last run's removed before the timing), to
# $disk/NAME.out for a name ending in _disk, or to /dev/null for a name
# ending in _null.
declare -A best=()
keep_best() {
  best[$1]=$(python3 -c "import sys; t = float(sys.argv[1]); b = sys.argv[2]; print(min(t, float(b)) if b else t)" "$2" "${best[$1]:-}")
}
timed() {
  local name=$1
  shift
  local start end out="$work/$name.out"
  [[ $name == *_null ]] && out=/dev/null
  [[ $name == *_disk ]] && out="$disk/$name.out"
  [[ $out == /dev/null ]] || rm -f "$out"
  start=$(date +%s.%N)
  "$@" >"$out" || true
  end=$(date +%s.%N)
  keep_best "$name" "$(python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$start" "$end")"
}
for ((run = 0; run < runs; ++run)); do
  timed tool_all "$program" --quiet "$work/tables"
  timed walk_all "$work/bare_walk" "$cores" "$work/tables"
  timed json_null "$program" --json "$work/tables"
  timed json_file "$program" --json "$work/tables"
  timed json_disk "$program" --json "$work/tables"
  rm -f "$work/write.out" "$disk/write.out"
  keep_best write_file "$("$work/bare_write" "$work/json_file.out" "$work/write.out")"
  keep_best write_disk "$("$work/bare_write" "$work/json_file.out" "$disk/write.out")"
  rm -f "$work/write.out" "$disk/write.out"
  timed tool_one "$program" --quiet --jobs 1 "$work/tables"
  timed walk_one "$work/bare_walk" 1 "$work/tables"
done
t0=$(date +%s.%N)
if [[ ${DBFINFO:-1} != 0 ]]; then
  for f in "$work"/tables/*/*.dbf; do dbfinfo "$f" >/dev/null 2>&1 || true; done
fi
t1=$(date +%s.%N)

# System calls per table, on the first folder alone: the run's own calls
# (starting, listing) are spread over its 1000 tables.
calls() {
  strace -f -c -o "$work/calls" "$@" >/dev/null 2>&1 || true
  awk -v tables="$(ls "$work/tables/f000" | wc -l)" '$NF == "total" { printf "%.1f", $4 / tables }' "$work/calls"
}

echo "tables: $count, of which $(grep -c '^! records' "$work/tool_all.out") reported with a record count that does not match"
echo "(the tool does every check its diagnosis makes today; best of $runs runs; load average $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores)"
python3 - "$count" "$cores" "${best[tool_all]}" "${best[walk_all]}" "${best[tool_one]}" "${best[walk_one]}" "$t0" "$t1" \
  "${best[json_null]}" "${best[json_file]}" "$(wc -c <"$work/json_file.out")" "${best[write_file]}" "${DBFINFO:-1}" \
  "${best[json_disk]}" "${best[write_disk]}" "$(findmnt -n -o FSTYPE -T "$work" 2>/dev/null | head -n 1)" \
  "$(findmnt -n -o FSTYPE -T "$disk" 2>/dev/null | head -n 1)" <<'PY'
import sys
count, cores = int(sys.argv[1]), int(sys.argv[2])
tool_all, walk_all, tool_one, walk_one, t0, t1, json_null, json_file, json_bytes, write_file = map(float, sys.argv[3:13])
loop = sys.argv[13] != "0"
json_disk, write_disk = map(float, sys.argv[14:16])
memory_type, disk_type = sys.argv[16:18]
def line(name, seconds):
    print(f"{name:40} {seconds:8.3f} s {count / seconds:10.0f} tables/s")
line(f"zentrova-inspect, {cores} jobs:", tool_all)
line(f"--json to /dev/null, {cores} jobs:", json_null)
line(f"--json to a file in memory, {cores} jobs:", json_file)
line(f"--json to a file on the disk, {cores} jobs:", json_disk)
line(f"bare walk, {cores} threads:", walk_all)
line("zentrova-inspect, 1 job:", tool_one)
line("bare walk, 1 thread:", walk_one)
if loop:
    line("dbfinfo loop:", t1 - t0)
print(f"ratio (zentrova-inspect time / bare walk time): all cores {tool_all / walk_all:.2f} (target at most 1.5), "
      f"one job {tool_one / walk_one:.2f} (target at most 2)")
print(f"ratio (--json time / bare walk time, all cores): to /dev/null {json_null / walk_all:.2f}, to a file in "
      f"memory ({memory_type}) {json_file / walk_all:.2f}, on the disk ({disk_type}) {json_disk / walk_all:.2f} "
      f"(target at most 1.5; {json_bytes / 1e6:.0f} MB of reports)")
# A run that writes from one thread while the others inspect can at best
# take the longer of the walk and the write.
for place, json_time, write_time in (("in memory", json_file, write_file), ("on the disk", json_disk, write_disk)):
    print(f"the same {json_bytes / 1e6:.0f} MB written to a new file {place} by bare_write, one thread, 64 KiB writes: "
          f"{write_time:.3f} s, {write_time / walk_all:.2f} x the bare walk; --json there / the slower of the walk "
          f"and that write: {json_time / max(walk_all, write_time):.2f}")
if loop:
    print(f"ratio (dbfinfo loop time / zentrova-inspect time): all cores {(t1 - t0) / tool_all:.1f}, "
          f"one job {(t1 - t0) / tool_one:.1f}")
PY
if command -v strace >/dev/null; then
  echo "system calls per table, one job: zentrova-inspect $(calls "$program" --quiet --jobs 1 "$work/tables/f000"), bare walk $(calls "$work/bare_walk" 1 "$work/tables/f000")"
fi
