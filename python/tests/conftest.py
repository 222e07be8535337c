"""What the module's tests share: the module from the build folder, the
programs beside it, and a builder of small tables."""

import json
import os
import pathlib
import struct
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("ZENTROVA_BUILD", ROOT / "build" / "release"))
# The module as its users import it: installed, or the build folder's
# python/ first on the path, as here.
if os.environ.get("ZENTROVA_INSTALLED") != "1":
    sys.path.insert(0, str(BUILD / "python"))

INSPECT = BUILD / "inspect" / "zentrova-inspect"
REPAIR = BUILD / "repair" / "zentrova-repair"
PLACE_CASES = BUILD / "python" / "place_inspect_cases"


def run(*args, cwd=None):
    """A program's standard output; its status must be a report's."""
    done = subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, check=False)
    assert done.returncode < 64, done.stderr
    return done.stdout


def program_reports(*paths, jobs=1):
    """zentrova-inspect --json's reports of paths, in their order."""
    out = run(INSPECT, "--json", "--jobs", jobs, *paths)
    return [json.loads(line) for line in out.splitlines()]


def table_bytes(fields, records, version=0x03, driver=0x65, count=None, end=True, date=(120, 1, 2)):
    """A table's bytes: fields as (name, type, width, decimals), records as
    the bytes after the flag (flag " ") or whole records starting with
    their flag when given as (flag, bytes)."""
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(f[2] for f in fields)
    body = b""
    for record in records:
        flag, data = record if isinstance(record, tuple) else (b" ", record)
        assert len(data) == record_length - 1, (data, record_length)
        body += flag + data
    out = struct.pack("<B3BIHH", version, *date, len(records) if count is None else count, header_length,
                      record_length)
    out += b"\0" * 17 + bytes([driver]) + b"\0\0"
    for name, kind, width, decimals in fields:
        out += name.encode("ascii").ljust(11, b"\0") + kind.encode("ascii") + b"\0" * 4
        out += bytes([width, decimals]) + b"\0" * 14
    out += b"\r" + body + (b"\x1a" if end else b"")
    return out


@pytest.fixture
def make_table(tmp_path):
    """Writes a table (table_bytes' arguments) as tmp_path/NAME and returns
    its path; memo=BYTES writes the memo file beside it too."""

    def make(fields, records, name="t.dbf", memo=None, memo_name=None, **kwargs):
        path = tmp_path / name
        path.write_bytes(table_bytes(fields, records, **kwargs))
        if memo is not None:
            (tmp_path / (memo_name or path.with_suffix(".dbt").name)).write_bytes(memo)
        return path

    return make


@pytest.fixture(scope="session")
def inspect_cases(tmp_path_factory):
    """The inspection's own cases, each t.dbf in a folder of its name."""
    folder = tmp_path_factory.mktemp("cases")
    out = run(PLACE_CASES, folder)
    return [pathlib.Path(os.fsdecode(line)) for line in out.splitlines()]
