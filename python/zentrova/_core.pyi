# The compiled core; the package's modules are its only users.
import decimal
import os
from collections.abc import Iterable

def inspect(path: bytes, jobs: int) -> dict[str, object]: ...
def repair_json(
    path: bytes, mode: str, output: bytes, backup: bytes, end_marker: bool, code_page: int, odd_flags: str
) -> str: ...
def driver_of(code_page: int) -> int: ...

AUTO_CODE_PAGE: int

def code_page_of(language_driver: int) -> int: ...
def version_name(version: int) -> str: ...
def hardware_threads() -> int: ...

class InspectionRun:
    def __init__(self, paths: Iterable[str | bytes | os.PathLike[str] | os.PathLike[bytes]], jobs: int) -> None: ...
    def __iter__(self) -> InspectionRun: ...
    def __next__(self) -> dict[str, object]: ...
    def close(self) -> None: ...

class RecordBatch:
    next: int
    def take(self, most: int) -> tuple[list[tuple[object, ...]], tuple[int, int, bytes, bool] | None]: ...

class ArrayMemory:
    def __buffer__(self, flags: int) -> memoryview: ...

class Reader:
    def __init__(self, path: bytes) -> None: ...
    refusal: str
    version: int
    date: tuple[int, int, int]
    language_driver: int
    header_count: int
    count: int
    columns: list[tuple[bytes, int, int, int, int]]
    def count_deleted(self, first: int, stop: int) -> int: ...
    def records(
        self,
        first: int,
        stop: int,
        columns: list[int],
        decimal: bool,
        deleted: bool,
        bad: str,
        table: str,
        encoding: str,
        decimal_type: type[decimal.Decimal],
        max_records: int,
    ) -> RecordBatch: ...
    def columns_of(
        self,
        first: int,
        stop: int,
        columns: list[int],
        decimal: bool,
        bad: str,
        table: str,
        encoding: str,
        decimal_type: type[decimal.Decimal],
        arrays: bool,
    ) -> tuple[list[tuple[str, list[object] | ArrayMemory]] | None, tuple[int, int, bytes, bool] | None]: ...
    def raw_records(
        self, first: int, stop: int, columns: list[int], deleted: bool, max_records: int
    ) -> tuple[list[tuple[bytes, ...]], int]: ...
    def close(self) -> None: ...
