#!/usr/bin/env python3
"""Writes the sample table that ships with the project, doc/sample/people.dbf:
two records, NAME "C" 20 and AGE "N" 3, dated 2026-01-01. scripts/run.sh
shows the programs on a copy of it, scripts/screenshot.sh types its path
into the window. Run once; the file is kept in the repository.

    scripts/make-sample.py [OUT.dbf]
"""
import pathlib
import struct
import sys


def column(name, kind, width):
    return struct.pack('<11sc4xBB14x', name, kind, width, 0)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / 'doc' / 'sample' / 'people.dbf'
    columns = [column(b'NAME', b'C', 20), column(b'AGE', b'N', 3)]
    records = [b' ' + b'Ann'.ljust(20) + b' 42', b' ' + b'Bob'.ljust(20) + b'  7']
    header_length = 32 + 32 * len(columns) + 1
    record_length = len(records[0])
    header = struct.pack('<B3BiHH20x', 3, 126, 1, 1, len(records), header_length, record_length)
    out.write_bytes(header + b''.join(columns) + b'\r' + b''.join(records) + b'\x1a')


if __name__ == '__main__':
    main()
