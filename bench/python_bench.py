#!/usr/bin/python3
"""The Python module beside python3-dbfread, in one run (doc/python.md).

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py [--quick] [--big]

Prints, each with its target:
- on the table of 100,000 records of read_bench and the table of 2,000,000
  records of cells_bench (its columns, every cell sound: dbfread raises at
  a bad one): records() decoded, records(raw=True) and read_columns()
  (NumPy arrays) in records per second beside dbfread's iteration, its
  raw=True, and its records gathered into a dict of lists;
- the peak resident set while records() goes through the larger table
  (--big: a table of 2 GB, made in the temporary folder);
- two threads each reading a table beside one thread reading both;
- inspect_many over 100,000 small tables beside zentrova-inspect --json
  over the same list, both on 4 threads;
- the recipe of doc/python.md on a distributed.LocalCluster of 1, 2 and 4
  worker processes over the same tables, beside the same tasks with
  nothing read.
The tables are made under /dev/shm (the big one in the temporary folder)
and removed at the end. Each figure is the best of several runs.
"""

import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

import dbfread
import zentrova

ROOT = pathlib.Path(__file__).resolve().parents[1]
INSPECT = os.environ.get("ZENTROVA_INSPECT", str(ROOT / "build" / "release" / "inspect" / "zentrova-inspect"))
QUICK = "--quick" in sys.argv
JOBS = 4


def table(path, fields, records, driver):
    """Writes a table of fields (name, type, width, decimals) and records
    (bytes after the flag, or (flag, bytes))."""
    record_length = 1 + sum(f[2] for f in fields)
    with open(path, "wb") as out:
        out.write(struct.pack("<B3BIHH", 3, 124, 1, 1, len(records), 32 + 32 * len(fields) + 1, record_length))
        out.write(b"\0" * 17 + bytes([driver]) + b"\0\0")
        for name, kind, width, decimals in fields:
            out.write(name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([width, decimals]) + b"\0" * 14)
        out.write(b"\r")
        out.write(b"".join(r if isinstance(r, bytes) and len(r) == record_length else b" " + r for r in records))
        out.write(b"\x1a")


def read_bench_table(path):
    """read_bench's records: Cyrillic text in code page 866, digits and a
    date; every tenth deleted."""
    records = []
    for i in range(100_000):
        name = ("Иванов " + str(i)).ljust(20).encode("cp866")
        note = ("запись номер " + str(i * 7)).ljust(40).encode("cp866")
        data = name + "Москва".ljust(16).encode("cp866") + str(10000000 + i % 9000000).ljust(8).encode()
        records.append((b"*" if i % 10 == 0 else b" ") + data + b"20120229" + note)
    table(path, [("NAME", "C", 20, 0), ("CITY", "C", 16, 0), ("CODE", "N", 8, 0), ("BORN", "D", 8, 0),
                 ("NOTE", "C", 40, 0)], records, 0x65)


def cells_bench_table(path, count=2_000_000):
    """cells_bench's columns and cells, all of them sound; every
    sixteenth record deleted."""
    records = []
    for i in range(count):
        name = ("Иванов " + str(i)).ljust(20)[:20].encode("cp1251")
        day = i % 36500
        born = b"        " if i % 50 == 0 else f"{1930 + day // 365:04}{day % 12 + 1:02}{day % 28 + 1:02}".encode()
        price = f"{(i % 1000003) / 7.0:.2f}".rjust(10).encode()
        active = b"TFYN?"[i % 5:i % 5 + 1]
        records.append((b"*" if i % 16 == 0 else b" ") + name + str(i % 120).rjust(3).encode() + price + born
                       + active)
    table(path, [("NAME", "C", 20, 0), ("AGE", "N", 3, 0), ("PRICE", "N", 10, 2), ("BORN", "D", 8, 0),
                 ("ACTIVE", "L", 1, 0)], records, 0xC9)


def best(work, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def live(path):
    with zentrova.Table(path) as t:
        return len(t) - t.deleted


def readers(path):
    def z_records():
        with zentrova.Table(path) as t:
            for _ in t.records():
                pass

    def z_raw():
        with zentrova.Table(path) as t:
            for _ in t.records(raw=True):
                pass

    def z_columns():
        with zentrova.Table(path) as t:
            t.read_columns()

    def d_records():
        for _ in dbfread.DBF(str(path)):
            pass

    def d_raw():
        for _ in dbfread.DBF(str(path), raw=True):
            pass

    def d_columns():
        peer = dbfread.DBF(str(path))
        columns = {f.name: [] for f in peer.fields}
        for record in peer:
            for name, value in record.items():
                columns[name].append(value)

    return [("records()", z_records, d_records, 5), ("records(raw=True)", z_raw, d_raw, 5),
            ("read_columns()", z_columns, d_columns, 10)]


def reading(path, label):
    count = live(path)
    runs = 1 if QUICK else 3
    print(f"\n{label}: {count:,} live records")
    print(f"{'':20} {'zentrova':>14} {'dbfread':>14} {'ratio':>7} {'target':>7}")
    for name, ours, theirs, target in readers(path):
        a = count / best(ours, runs)
        b = count / best(theirs, 1 if QUICK else 2)
        print(f"{name:20} {a:>12,.0f}/s {b:>12,.0f}/s {a / b:>6.1f}x {target:>6}x")


def peak_memory(path):
    """The peak resident set of a fresh process going through records(), by
    GNU time (a child of this process would inherit its high-water mark)."""
    code = ("import sys, zentrova\n"
            "with zentrova.Table(sys.argv[1]) as t:\n"
            "    print(sum(1 for _ in t.records()))\n")
    base = subprocess.run(["/usr/bin/time", "-f", "%M", sys.executable, "-c", "import zentrova"],
                          capture_output=True, text=True, check=True)
    out = subprocess.run(["/usr/bin/time", "-f", "%M", sys.executable, "-c", code, str(path)], capture_output=True,
                         text=True, check=True)
    n = int(out.stdout)
    peak, start = int(out.stderr.split()[-1]), int(base.stderr.split()[-1])
    size = os.path.getsize(path)
    print(f"\nrecords() over {size / 2**20:,.0f} MiB ({n:,} records): peak resident set {peak / 1024:.0f} MiB, "
          f"{(peak - start) / 1024:.0f} MiB above an import of the module alone (target: tens of MiB)")


def two_threads(paths):
    def columns(path):
        with zentrova.Table(path) as t:
            t.read_columns()

    def records(path):
        with zentrova.Table(path) as t:
            for _ in t.records():
                pass

    runs = 1 if QUICK else 3
    print()
    for name, read in (("read_columns()", columns), ("records()", records)):
        def one():
            for p in paths:
                read(p)

        def two():
            threads = [threading.Thread(target=read, args=(p,)) for p in paths]
            for t in threads:
                t.start()
            for t in threads:
                t.join()

        a, b = best(one, runs), best(two, runs)
        print(f"two tables, {name} each: one thread {a:.2f} s, two threads {b:.2f} s, {a / b:.2f}x (target 1.7x)")


def small_tables(folder, count):
    data = bytearray(struct.pack("<B3BIHH", 3, 124, 1, 1, 5, 32 + 32 * 3 + 1, 1 + 10 + 5 + 8))
    data += b"\0" * 17 + b"\x65\0\0"
    for name, kind, width in ((b"NAME", b"C", 10), (b"N", b"N", 5), (b"BORN", b"D", 8)):
        data += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    data += b"\r" + b" Ann          4220240101" * 5 + b"\x1a"
    wrong = bytearray(data)
    wrong[4] = 7
    paths = []
    for i in range(count):
        sub = folder / f"{i // 1000:03}"
        if i % 1000 == 0:
            sub.mkdir()
        path = sub / f"t{i}.dbf"
        path.write_bytes(wrong if i % 10 == 0 else data)
        paths.append(str(path))
    return paths


def many(paths, folder):
    listing = folder / "tables.list"
    listing.write_text("".join(p + "\n" for p in paths))

    def program():
        with open(os.devnull, "wb") as out:
            subprocess.run([INSPECT, "--json", "--jobs", str(JOBS), "--files-from", str(listing)], stdout=out,
                           check=False)

    def module():
        for _ in zentrova.inspect_many(paths, jobs=JOBS):
            pass

    runs = 1 if QUICK else 5
    a, b = best(program, runs), best(module, runs)
    print(f"\n{len(paths):,} small tables on {JOBS} threads: zentrova-inspect --json {a:.2f} s, "
          f"inspect_many {b:.2f} s, {b / a:.2f}x (target at most 1.2x)")


def inspect_partition(batches):
    import zentrova
    return [r for batch in batches for r in zentrova.inspect_many(batch.split("\0"), jobs=1) if r["status"] != 0]


def no_inspection(batches):
    """Dask's own cost: the same tasks with nothing read."""
    return [p for batch in batches for p in batch.split("\0") if not p]


def dask_scaling(paths):
    import warnings
    import dask.bag
    import distributed
    warnings.filterwarnings("ignore", "make_current is deprecated", DeprecationWarning)
    os.environ["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    print(f"\nthe recipe of doc/python.md on a LocalCluster, {len(paths):,} tables, batches of 5,000 "
          f"(Dask's own cost: the same tasks with nothing read):")
    batches = ["\0".join(paths[i:i + 5000]) for i in range(0, len(paths), 5000)]
    first = None
    for workers in (1, 2, 4):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None, silence_logs=50) as cluster, \
                distributed.Client(cluster):
            bag = dask.bag.from_sequence(batches, partition_size=1)

            def run():
                problems = bag.map_partitions(inspect_partition).compute()
                assert len(problems) == len(paths) // 10

            def idle():
                assert bag.map_partitions(no_inspection).compute() == []

            runs = 1 if QUICK else 3
            seconds, own = best(run, runs), best(idle, runs)
        first = first or seconds
        print(f"  {workers} worker process(es): {seconds:.2f} s, {len(paths) / seconds:,.0f} tables/s, "
              f"{first / seconds:.2f}x one worker; Dask's own cost {own:.2f} s")


def main():
    shm = pathlib.Path("/dev/shm") if os.path.isdir("/dev/shm") else pathlib.Path(tempfile.gettempdir())
    work = pathlib.Path(tempfile.mkdtemp(prefix="zentrova-python-bench-", dir=shm))
    try:
        print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; zentrova from "
              f"{pathlib.Path(zentrova.__file__).parent}")
        small, large = work / "read_bench.dbf", work / "cells_bench.dbf"
        read_bench_table(small)
        cells_bench_table(large)
        reading(small, "read_bench's table")
        reading(large, "cells_bench's table")
        if "--big" in sys.argv:
            big = pathlib.Path(tempfile.gettempdir()) / f"zentrova-bench-big-{os.getpid()}.dbf"
            try:
                # cells_bench's records repeated to 2 GB.
                data = large.read_bytes()
                header, body = data[:32 * 6 + 1], data[32 * 6 + 1:-1]
                copies = (2 << 30) // len(body)
                with open(big, "wb") as out:
                    out.write(header[:4] + struct.pack("<I", 2_000_000 * copies) + header[8:])
                    for _ in range(copies):
                        out.write(body)
                peak_memory(big)
            finally:
                big.unlink(missing_ok=True)
        else:
            peak_memory(large)
        second = work / "cells_bench_2.dbf"
        shutil.copyfile(large, second)
        two_threads([large, second])
        folder = work / "small"
        folder.mkdir()
        paths = small_tables(folder, 10_000 if QUICK else 100_000)
        many(paths, work)
        dask_scaling(paths)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
