"""zentrova.repair against zentrova-repair --json."""

import json
import shutil

import pytest

import zentrova
from conftest import REPAIR, run


def program(path, *options, cwd):
    (line,) = run(REPAIR, "--json", *options, path, cwd=cwd).splitlines()
    return json.loads(line)


def copies(case, tmp_path):
    """The case's folder twice: for the program and for the module."""
    folders = []
    for who in ("program", "module"):
        folder = tmp_path / who
        shutil.copytree(case.parent, folder)
        folders.append(folder)
    return folders


def test_every_case_dry_run_is_the_programs(inspect_cases, tmp_path, monkeypatch):
    for i, case in enumerate(inspect_cases):
        mine, theirs = copies(case, tmp_path / str(i))
        expected = program("t.dbf", cwd=mine)
        monkeypatch.chdir(theirs)
        assert zentrova.repair("t.dbf") == expected, case
        # A dry run writes nothing.
        assert sorted(p.name for p in theirs.iterdir()) == sorted(p.name for p in mine.iterdir())


@pytest.mark.parametrize("options, kwargs", [
    (["--in-place"], {"in_place": True}),
    (["--in-place", "--backup", ".old"], {"in_place": True, "backup": ".old"}),
    (["--output", "new.dbf"], {"output": "new.dbf"}),
    (["--end-marker", "--code-page", "1251", "--odd-flags", "live", "--output", "new.dbf"],
     {"end_marker": True, "code_page": 1251, "odd_flags": "live", "output": "new.dbf"}),
    (["--odd-flags", "deleted", "--in-place"], {"odd_flags": "deleted", "in_place": True}),
    (["--code-page=auto", "--output", "new.dbf"], {"code_page": "auto", "output": "new.dbf"}),
])
def test_every_case_written_is_the_programs(inspect_cases, tmp_path, monkeypatch, options, kwargs):
    for i, case in enumerate(inspect_cases):
        mine, theirs = copies(case, tmp_path / str(i))
        expected = program("t.dbf", *options, cwd=mine)
        monkeypatch.chdir(theirs)
        assert zentrova.repair("t.dbf", **kwargs) == expected, case
        for written in mine.iterdir():
            if written.is_file():
                assert (theirs / written.name).read_bytes() == written.read_bytes(), (case, written.name)


@pytest.mark.parametrize("kwargs, error", [
    ({"output": "new.dbf", "in_place": True}, ValueError),
    ({"output": ""}, ValueError),
    ({"in_place": True, "backup": ""}, ValueError),
    ({"code_page": 12345}, ValueError),
    ({"code_page": "866"}, TypeError),
    ({"odd_flags": "maybe"}, ValueError),
    ({"in_place": 1}, TypeError),
])
def test_refused_as_the_program_refuses_its_usage(tmp_path, kwargs, error):
    with pytest.raises(error):
        zentrova.repair(tmp_path / "t.dbf", **kwargs)


def test_takes_no_positional_options(tmp_path):
    with pytest.raises(TypeError):
        zentrova.repair(tmp_path / "t.dbf", "new.dbf")
