"""zentrova.inspect and inspect_many against zentrova-inspect --json."""

import os
import threading

import pytest

import zentrova
from conftest import ROOT, program_reports


def test_every_case_is_the_programs_report(inspect_cases):
    expected = program_reports(*inspect_cases)
    assert len(expected) == len(inspect_cases)
    for path, report in zip(inspect_cases, expected):
        assert zentrova.inspect(path) == report, path
        assert zentrova.inspect(str(path).encode(), jobs=4) == report, path


@pytest.mark.parametrize("jobs", [1, 3, None])
def test_many_are_the_programs_reports_in_order(inspect_cases, jobs):
    # Each case twice, and a missing table between them.
    paths = inspect_cases + [inspect_cases[0].parent / "none.dbf"] + inspect_cases
    assert list(zentrova.inspect_many(paths, jobs=jobs)) == program_reports(*paths, jobs=jobs or 4)


def test_many_over_thousands_of_tables_stops_early(tmp_path):
    sample = (ROOT / "doc" / "sample" / "people.dbf").read_bytes()
    paths = []
    for i in range(3000):
        path = tmp_path / f"{i}.dbf"
        path.write_bytes(sample)
        paths.append(path)
    reports = zentrova.inspect_many(paths, jobs=4)
    for i, report in zip(range(10), reports):
        assert report["path"] == str(paths[i])
    reports.close()
    assert [r["path"] for r in zentrova.inspect_many(paths[:5])] == [str(p) for p in paths[:5]]
    # Any iterable of paths of each kind.
    mixed = (p if i % 3 == 0 else str(p) if i % 3 == 1 else os.fsencode(p) for i, p in enumerate(paths[:6]))
    assert [r["path"] for r in zentrova.inspect_many(mixed)] == [str(p) for p in paths[:6]]


def test_a_name_that_is_not_utf8_is_taken_as_bytes(tmp_path):
    name = os.fsencode(tmp_path) + b"/caf\xe9.dbf"
    with open(name, "wb") as f:
        f.write((ROOT / "doc" / "sample" / "people.dbf").read_bytes())
    (expected,) = program_reports(os.fsdecode(name))
    assert zentrova.inspect(name) == expected
    assert zentrova.inspect(os.fsdecode(name)) == expected
    assert expected["path"].endswith("caf\ufffd.dbf")


def _names_of_bytes_that_are_not_utf8():
    """Names of 240 bytes or less that hold every byte after every first
    byte from 0x80, the three bytes after each kind of first byte, and
    what JSON escapes; each case between plain letters, some at the end."""
    cases = [bytes([first, second]) for first in range(0x80, 0x100) for second in range(1, 0x100)
             if second != ord("/")]
    cases += [bytes([first, second, third]) for first in (0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4)
              for second in range(0x70, 0x100) for third in (0x7F, 0x80, 0x8F, 0x9F, 0xBF, 0xC0, 0xE2)]
    cases += [b"\xf0\x9f\x98\x80", b"\xf0\x9f\x98", b"\xe2\x82\xe2\x82\xac", b'"\\\x01\x1f\x7f\n\t']
    names, name = [], b""
    for case in cases:
        if len(name) + len(case) > 239:
            names.append(name)
            name = b""
        name += case + b"a"
    names += [name, b"end\xe2\x82", b"end\xc3", b"end\xff"]
    return names


def test_text_that_is_not_utf8_is_replaced_as_the_program_replaces_it(tmp_path):
    # Paths where nothing is: their reports name them all the same.
    paths = [os.fsencode(tmp_path) + b"/" + name for name in _names_of_bytes_that_are_not_utf8()]
    reports = list(zentrova.inspect_many(paths, jobs=3))
    assert reports == program_reports(*(os.fsdecode(p) for p in paths))
    assert all("\ufffd" in r["path"] for r in reports[:-1])
    assert zentrova.inspect(paths[-1]) == reports[-1]


def test_two_threads_inspect_at_once(inspect_cases):
    expected = program_reports(*inspect_cases)
    results = {}

    def work(key):
        results[key] = list(zentrova.inspect_many(inspect_cases, jobs=2))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == {0: expected, 1: expected}


@pytest.mark.parametrize("call, error", [
    (lambda: zentrova.inspect(42), TypeError),
    (lambda: zentrova.inspect("t.dbf", jobs="2"), TypeError),
    (lambda: zentrova.inspect("t.dbf", jobs=0), ValueError),
    (lambda: zentrova.inspect_many(["t.dbf", 42]), TypeError),
    (lambda: zentrova.inspect_many(["t.dbf"], jobs=-1), ValueError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()
