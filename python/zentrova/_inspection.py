"""The inspection and the repair, as zentrova-inspect and zentrova-repair
give them: each report is the program's JSON object, as json.loads makes
it."""

import json
import os

from . import _core


def _path(path):
    """The path's bytes, as the programs take their arguments."""
    return os.fsencode(path)


def _jobs(jobs, default):
    if jobs is None:
        return default
    if isinstance(jobs, bool) or not isinstance(jobs, int):
        raise TypeError(f"jobs must be an int or None, not {type(jobs).__name__}")
    if jobs < 1:
        raise ValueError("jobs must be 1 or more")
    return jobs


def inspect(path, jobs=1):
    """Inspects one table and returns its report.

    The report is exactly json.loads of the line that
    ``zentrova-inspect --json PATH`` prints for the table: whether the
    checker would open it ("opens", "refusal", "detail"), its "status"
    (0 sound, 1 warnings, 2 it would not open), its "warnings" and "notes",
    and what its header, columns, cells and memo file say
    (doc/inspect.md lists every field). The file is only read, never
    written. A path that names a folder is reported as one ("refusal":
    "directory"): use inspect_many over the tables of a folder.

    Args:
        path: a str, bytes or os.PathLike.
        jobs: the threads a big table's records are read on.

    Never raises for what the file holds or for a failure of the system:
    those are in the report.
    """
    return _core.inspect(_path(path), _jobs(jobs, 1))


def inspect_many(paths, jobs=None):
    """Inspects many tables at once; yields their reports in their order.

    Each report is what inspect(path) returns. The tables are inspected on
    jobs threads (all cores when None), as zentrova-inspect --jobs does,
    while the caller goes through the reports; at most a few thousand wait
    to be taken, so memory stays flat. Stopping early (leaving the loop,
    closing the iterator) ends the run.

    Args:
        paths: an iterable of str, bytes or os.PathLike, each one table.
        jobs: the threads, or None for one per core.
    """
    run = _core.InspectionRun(paths, _jobs(jobs, _core.hardware_threads()))
    return _reports(run)


def _reports(run):
    try:
        yield from run
    finally:
        run.close()


_ODD_FLAGS = (None, "live", "deleted")


def repair(path, *, output=None, in_place=False, backup=".bak", end_marker=False, code_page=None,
           odd_flags=None):
    """Mends what the inspection finds in a table, as zentrova-repair does.

    Returns exactly json.loads of zentrova-repair --json's line for the
    table: its "status" bits (1 mended or would be, 4 problems left, 8 an
    operational error), the "mends", "cuts", "refusals", "left", "error",
    what was "written" and the inspections "before" and "after"
    (doc/repair.md). Without output or in_place it is a dry run and writes
    nothing.

    Args:
        path: the table.
        output: write the mended table to this new file (never over one).
        in_place: replace the table by its mended table, the original kept
            with backup added to its name.
        backup: the backup's suffix, with in_place.
        end_marker: give a table without an end marker one.
        code_page: declare this code page in the language driver byte;
            "auto": the one the inspection suggests for the table's text.
        odd_flags: records flagged neither " " nor "*" are "live" or
            "deleted"; None refuses such a table.

    Raises:
        TypeError, ValueError: for arguments the program would refuse as
            a usage error.
    """
    if output is not None and in_place:
        raise ValueError("output and in_place exclude each other")
    if not isinstance(in_place, bool) or not isinstance(end_marker, bool):
        raise TypeError("in_place and end_marker must be bools")
    if output is not None and not _path(output):
        raise ValueError("output must not be empty")
    backup_bytes = _path(backup)
    if not backup_bytes:
        raise ValueError("backup must not be empty")
    if code_page == "auto":
        code_page = _core.AUTO_CODE_PAGE
    elif code_page is not None:
        if isinstance(code_page, bool) or not isinstance(code_page, int):
            raise TypeError('code_page must be an int, "auto" or None')
        if _core.driver_of(code_page) == 0:
            raise ValueError(f"no language driver declares code page {code_page}")
    if odd_flags not in _ODD_FLAGS:
        raise ValueError('odd_flags must be "live", "deleted" or None')
    mode = "in-place" if in_place else "output" if output is not None else "dry-run"
    line = _core.repair_json(_path(path), mode, _path(output) if output is not None else b"", backup_bytes,
                             end_marker, code_page or 0, odd_flags or "")
    return json.loads(line)
