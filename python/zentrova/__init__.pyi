import datetime
import os
from collections.abc import Iterable, Iterator, Sequence
from types import TracebackType
from typing import Any, Literal, NamedTuple

_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]
Report = dict[str, Any]
Value = str | bytes | int | float | bool | datetime.date | Any | None

class Error(Exception): ...

class TableError(Error):
    path: _Path
    refusal: str
    detail: str | None
    def __init__(self, path: _Path, refusal: str, detail: str | None = ...) -> None: ...

class CellError(Error, ValueError):
    path: _Path
    record: int
    column: str
    bytes: bytes
    reason: str
    def __init__(self, path: _Path, record: int, column: str, cell: bytes, reason: str) -> None: ...

def inspect(path: _Path, jobs: int = ...) -> Report: ...
def inspect_many(paths: Iterable[_Path], jobs: int | None = ...) -> Iterator[Report]: ...
def repair(
    path: _Path,
    *,
    output: _Path | None = ...,
    in_place: bool = ...,
    backup: str = ...,
    end_marker: bool = ...,
    code_page: int | Literal["auto"] | None = ...,
    odd_flags: Literal["live", "deleted"] | None = ...,
) -> Report: ...

class Field(NamedTuple):
    name: str
    type: str
    width: int
    decimals: int

class Table:
    def __init__(
        self,
        path: _Path,
        encoding: str | None = ...,
        errors: Literal["strict", "replace", "raw"] = ...,
        *,
        decimal: bool = ...,
    ) -> None: ...
    @property
    def path(self) -> _Path: ...
    @property
    def fields(self) -> list[Field]: ...
    @property
    def field_names(self) -> list[str]: ...
    @property
    def version(self) -> int: ...
    @property
    def last_update(self) -> datetime.date | None: ...
    @property
    def code_page(self) -> int | None: ...
    @property
    def encoding(self) -> str: ...
    @property
    def deleted(self) -> int: ...
    @property
    def closed(self) -> bool: ...
    def __len__(self) -> int: ...
    def close(self) -> None: ...
    def __enter__(self) -> Table: ...
    def __exit__(
        self, exc_type: type[BaseException] | None, exc: BaseException | None, tb: TracebackType | None
    ) -> None: ...
    def records(
        self,
        columns: Sequence[str] | None = ...,
        start: int | None = ...,
        stop: int | None = ...,
        deleted: bool = ...,
        raw: bool = ...,
    ) -> Iterator[tuple[Value, ...]]: ...
    def read_columns(self, columns: Sequence[str] | None = ...) -> dict[str, Any]: ...
    def to_pandas(self, columns: Sequence[str] | None = ...) -> Any: ...
