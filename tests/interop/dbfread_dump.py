#!/usr/bin/env python3
"""Prints a table as python3-dbfread reads it, one line per item:

    field NAME TYPE LENGTH DECIMALS
    record [value, ...]      (JSON; dates as YYYY-MM-DD)
    deleted COUNT

Usage: dbfread_dump.py TABLE
"""

import datetime
import json
import sys

import dbfread


def plain(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, bytes):
        return value.decode("latin-1")
    return value


def main():
    table = dbfread.DBF(sys.argv[1], char_decode_errors="strict")
    for f in table.fields:
        print("field", f.name, f.type, f.length, f.decimal_count)
    for record in table:
        print("record", json.dumps([plain(v) for v in record.values()], ensure_ascii=False))
    print("deleted", len(table.deleted))


if __name__ == "__main__":
    main()
