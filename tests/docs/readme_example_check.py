"""Runs the README's library example on a table of two Cyrillic names in
the OEM code page, in a UTF-8 locale, and checks that it prints them as
they are, not transliterated."""
import os
import struct
import subprocess
import sys
import tempfile

WIDTH = 10


def table(names):
    records = b"".join(b" " + name.encode("cp866").ljust(WIDTH) for name in names)
    header = struct.pack("<B3BIHH", 3, 126, 1, 2, len(names), 32 + 32 + 1, 1 + WIDTH).ljust(29, b"\0")
    header += b"\x65\0\0"
    column = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([WIDTH, 0]) + b"\0" * 14
    return header + column + b"\r" + records + b"\x1a"


def main():
    example = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "people.dbf")
        with open(path, "wb") as f:
            f.write(table(["Иван", "Мария"]))
        env = dict(os.environ, LC_ALL="C.UTF-8")
        run = subprocess.run([example, path], env=env, capture_output=True)
        expected = "rows: 2, columns: 1\nИван      \nМария     \n".encode("utf-8")
        if run.returncode != 0 or run.stdout != expected:
            sys.exit(f"the README's example printed {run.stdout!r} with status {run.returncode}, "
                     f"not {expected!r}: {run.stderr!r}")
        missing = subprocess.run([example, os.path.join(folder, "none.dbf")], env=env, capture_output=True)
        if missing.returncode != 1:
            sys.exit(f"the README's example gave status {missing.returncode} for a missing table")
    print("the README's example lists the names as they are")


main()
