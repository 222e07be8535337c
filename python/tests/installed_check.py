"""Run from a fresh folder by scripts/python-package-check.sh with the
Python the module was installed for: the module is the installed one, and
each call works there. Exits non-zero on the first failure."""

import json
import os
import pathlib
import struct
import sys

import zentrova

where = pathlib.Path(zentrova.__file__).resolve()
expected = sys.argv[1]
assert str(where).startswith(expected), (where, expected)

# A table of two columns and three records, one deleted, its count one too
# many.
fields = [(b"NAME", b"C", 6), (b"AGE", b"N", 3)]
header = struct.pack("<B3BIHH", 3, 124, 5, 6, 4, 32 + 32 * len(fields) + 1, 10) + b"\0" * 17 + b"\x65\0\0"
for name, kind, width in fields:
    header += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
table = pathlib.Path("t.dbf")
table.write_bytes(header + b"\r" + b" Ann    42" + b"*Bob     7" + " Иван    0".encode("cp866") + b"\x1a")

report = zentrova.inspect(table)
assert report["opens"] and report["status"] == 1 and "record-count" in report["warnings"], report
assert [r["status"] for r in zentrova.inspect_many([table, "none.dbf"])] == [1, 2]
plan = zentrova.repair(table)
assert [m["what"] for m in plan["mends"]] == ["record-count"] and plan["written"] is None, plan
with zentrova.Table(table) as t:
    assert [f.name for f in t.fields] == ["NAME", "AGE"] and len(t) == 3 and t.deleted == 1
    assert list(t.records()) == [("Ann", 42), ("Иван", 0)], list(t.records())
    assert t.read_columns(["AGE"])["AGE"].__len__() == 2
done = zentrova.repair(table, in_place=True)
assert done["status"] == 1 and done["after"]["status"] == 0, json.dumps(done)
assert sorted(os.listdir(".")) == ["t.dbf", "t.dbf.bak"], os.listdir(".")
print("the installed module works:", where.parent)
