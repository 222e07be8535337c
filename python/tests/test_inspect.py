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


def test_a_name_that_is_not_utf8_is_taken_as_bytes(tmp_path):
    name = os.fsencode(tmp_path) + b"/caf\xe9.dbf"
    with open(name, "wb") as f:
        f.write((ROOT / "doc" / "sample" / "people.dbf").read_bytes())
    (expected,) = program_reports(os.fsdecode(name))
    assert zentrova.inspect(name) == expected
    assert zentrova.inspect(os.fsdecode(name)) == expected
    assert expected["path"].endswith("caf\ufffd.dbf")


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
