#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus: small tables, well formed and not.

Usage: make_seeds.py FOLDER
FOLDER/open_read, FOLDER/inspect and FOLDER/repair get plain table files; FOLDER/write gets the same tables
behind a few bytes of operations, in the write target's input format: one
byte n, then n bytes of operations, then the file.
"""

import os
import struct
import sys


def table(columns, records, count=None, header_length=None, record_length=None, end_marker=True, terminator=True):
    """columns: (name, type, length); records: bytes, flag included."""
    if count is None:
        count = len(records)
    if header_length is None:
        header_length = 32 * len(columns) + 33
    if record_length is None:
        record_length = 1 + sum(c[2] for c in columns)
    out = struct.pack("<B3BihH", 3, 120, 1, 2, count, header_length, record_length & 0xFFFF)
    out += bytes(17) + b"\x65" + bytes(2)
    for name, kind, length in columns:
        out += name.encode("ascii").ljust(11, b"\0") + kind.encode("ascii") + bytes(4)
        out += bytes([length, 0]) + bytes(14)
    if terminator:
        out += b"\x0d"
    for r in records:
        out += r
    if end_marker:
        out += b"\x1a"
    return out


PEOPLE = [("NAME", "C", 10), ("AGE", "N", 3), ("BORN", "D", 8), ("OK", "L", 1)]
ROWS = [b" Ann        4219840101T", b"*Bob        1720090202F", b" \x8f\xe0\xa8\xa2\xa5\xe2      119990303?"]
assert all(len(r) == 1 + sum(c[2] for c in PEOPLE) for r in ROWS)

SEEDS = {
    "empty": b"",
    "short": b"\x03" * 31,
    "header_only": table([], [], terminator=False, end_marker=False),
    "no_records": table(PEOPLE, []),
    "people": table(PEOPLE, ROWS),
    "people_no_end_marker": table(PEOPLE, ROWS, end_marker=False),
    "people_trailing_bytes": table(PEOPLE, ROWS) + b"left behind by another program",
    "blocks_without_terminator": table(PEOPLE, [], terminator=False, end_marker=False),
    "width_zero": table([("WIDE", "C", 10), ("NONE", "N", 0)], [b" abcdefghij"]),
    "columns_wider_than_record": table(PEOPLE, ROWS, record_length=8),
    "record_length_zero": table(PEOPLE, ROWS, record_length=0),
    "record_length_negative": table(PEOPLE, ROWS, record_length=-5),
    "header_length_negative": table(PEOPLE, ROWS, header_length=-300),
    "count_negative": table(PEOPLE, ROWS, count=-1),
    "huge_claims": table([("BIG", "C", 255)], [], count=2147483647, record_length=32767)[:100].ljust(100, b" "),
    "huge_area_in_32_bits": table([("BIG", "C", 255)], [], count=65535, record_length=32767),
    "flags_odd": table([("A", "C", 2)], [b" ab", b"\0cd", b"*ef", b"xgh", b" ij"]),
    "many_columns": table([("C%d" % i, "C", 1) for i in range(255)], [b" " + b"x" * 255]),
    "too_many_columns": table([("C%d" % i, "C", 1) for i in range(256)], []),
}

# Scripts for the write target (see WriteFuzzer.cpp): an operation byte
# (its low seven bits mod 9; the top bit asks for the OEM conversion) and its
# argument bytes. 0 AddRow, 1 AddEmptyRows, 2 ReplaceRow, 3 ReplaceRowCols,
# 4 ReplaceColumn, 5 DeleteRow, 6 Defrag, 7 reads, 8 close and reopen.
OPERATIONS = [
    b"",
    bytes([0, 5, 1, 2, 2, 5, 10, 3, 2, 3, 4, 6, 4, 5, 2, 1, 5, 6, 1, 7, 5, 3, 6, 7, 5, 2, 8, 7, 6, 3]),
    bytes([5, 5, 1, 5, 6, 1, 6, 8, 0, 3, 6]),
    bytes([0x80, 7, 0x84, 5, 3, 9, 0x87, 5, 3, 0x83, 1, 40, 5, 8]),
    # Text with characters beyond ASCII (argument bytes with their 0x40 bit).
    bytes([0x80, 0x45, 0x84, 5, 2, 0x4A, 0x83, 2, 0x43, 0x50, 5, 0x82, 6, 0x7F, 0x87, 5, 3, 7, 6, 2, 8]),
]


def main():
    folder = sys.argv[1]
    for target in ("open_read", "inspect", "repair", "write"):
        os.makedirs(os.path.join(folder, target), exist_ok=True)
    for name, data in SEEDS.items():
        for target in ("open_read", "inspect", "repair"):
            with open(os.path.join(folder, target, name), "wb") as f:
                f.write(data)
        for i, ops in enumerate(OPERATIONS):
            with open(os.path.join(folder, "write", "%s_%d" % (name, i)), "wb") as f:
                f.write(bytes([len(ops)]) + ops + data)


if __name__ == "__main__":
    main()
