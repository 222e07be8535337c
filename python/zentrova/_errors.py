"""The exceptions of zentrova: one hierarchy under zentrova.Error."""


class Error(Exception):
    """The base of every error zentrova raises of its own.

    Errors of the system keep their built-in classes: FileNotFoundError,
    PermissionError, IsADirectoryError and the other OSErrors.
    """


class TableError(Error):
    """A table whose records cannot be read.

    Attributes:
        path: the table's path, as given.
        refusal: why, by the inspection's name for it: a refusal of the
            checker ("not-normal-file", "short", "too-many-columns"), or
            the finding that keeps the records from being found
            ("record-length", "header-length") or a memo from being read
            ("memo-missing", "memo-unreadable").
        detail: the system's words where the system gave some, else None.
    """

    def __init__(self, path, refusal, detail=None):
        self.path = path
        self.refusal = refusal
        self.detail = detail
        words = f"{path!r}: {refusal}"
        if detail:
            words += f": {detail}"
        super().__init__(words)


class CellError(Error, ValueError):
    """A cell that does not fit its column's type.

    Attributes:
        path: the table's path, as given.
        record: the record's index, from 0, as records(start=...) counts.
        column: the column's name.
        bytes: the cell's bytes as they are in the file.
        reason: what is wrong, in a few words.
    """

    def __init__(self, path, record, column, cell, reason):
        self.path = path
        self.record = record
        self.column = column
        self.bytes = cell
        self.reason = reason
        super().__init__(f"{path!r}: record {record}, column {column}: {reason}: {cell!r}")
