"""zentrova.Table: a table read without changing a byte of it."""

import codecs
import datetime
import decimal
import importlib
import os
from typing import NamedTuple

from . import _core
from ._errors import CellError, TableError

# The Python codecs of the code pages the language driver byte declares.
_CODECS = {437: "cp437", 850: "cp850", 852: "cp852", 865: "cp865", 866: "cp866", 1250: "cp1250",
           1251: "cp1251", 1252: "cp1252", 1253: "cp1253", 1254: "cp1254"}
# Text of a table that declares no code page (or one not known): ASCII, so
# that a byte above 0x7F is an error rather than a guess.
_UNDECLARED = "ascii"
_ERRORS = ("strict", "replace", "raw")
_UNDEFINED = "\ufffe"
# Values read and parsed at once with the lock released: threads that
# read at the same time hand the lock over once a batch.
_READ_VALUES = 1 << 16
# Values made into Python objects at once. A piece's objects are freed as
# the caller goes through the next: small pieces keep them in the same
# memory, in the processor's cache, where large ones take fresh pages from
# the system for each.
_PIECE_VALUES = 1 << 12

_REASONS = {"N": "not a number", "F": "not a number", "D": "not a date", "L": "not a logical",
            "M": "not a memo block number", "C": "not text in the table's encoding"}


class Field(NamedTuple):
    """A column: its name, type letter, width in bytes and decimals."""
    name: str
    type: str
    width: int
    decimals: int


def _decoding_table(encoding):
    """The characters of a single-byte encoding by byte, U+FFFE for a byte
    it lacks; "" for an encoding of several bytes a character, left to
    the codec."""
    name = codecs.lookup(encoding).name
    if name in ("latin-1", "iso8859-1"):
        return "".join(map(chr, range(256)))
    if name == "ascii":
        return "".join(map(chr, range(128))) + _UNDEFINED * 128
    try:
        table = importlib.import_module("encodings." + name.replace("-", "_")).decoding_table
    except (ImportError, AttributeError):
        return ""
    if not isinstance(table, str) or len(table) != 256 or max(table) > "\uffff":
        return ""
    return table


def _date(date_bytes):
    try:
        return datetime.date(1900 + date_bytes[0], date_bytes[1], date_bytes[2])
    except ValueError:
        return None


class Table:
    """A dBASE table opened for reading only.

    ``Table(path, encoding=None, errors="strict", *, decimal=False)`` opens
    the file once, for reading: it is never opened for writing, never
    locked, and its date is never stamped. Use it as a context manager, or
    call close(). Records another program appends after the table was
    opened are not read; the records read are whole.

    Args:
        path: a str, bytes or os.PathLike.
        encoding: the codec of the C cells, memos and names; None takes the
            code page the table's language driver byte declares, and ASCII
            where it declares none.
        errors: what a cell that does not fit its type gives: "strict"
            raises zentrova.CellError, "replace" gives None (and a character
            the encoding lacks becomes U+FFFD), "raw" gives the cell's bytes.
        decimal: N and F cells as decimal.Decimal rather than int or float.

    Raises:
        FileNotFoundError, PermissionError, IsADirectoryError, OSError: the
            file cannot be opened or read.
        zentrova.TableError: the table's records cannot be read (a file that
            is not a normal file, shorter than 32 bytes, with more than 255
            columns, or whose records cannot be found); its refusal says why.
        TypeError, ValueError, LookupError: bad arguments.
    """

    def __init__(self, path, encoding=None, errors="strict", *, decimal=False):
        if errors not in _ERRORS:
            raise ValueError('errors must be "strict", "replace" or "raw"')
        if encoding is not None and not isinstance(encoding, str):
            raise TypeError("encoding must be a str or None")
        self._path = os.fspath(path)
        self._core = None
        core = _core.Reader(os.fsencode(self._path))
        if core.refusal == "directory":
            core.close()
            raise IsADirectoryError(21, "Is a directory", self._path)
        if core.refusal:
            core.close()
            raise TableError(self._path, core.refusal)
        self._core = core
        self._errors = errors
        self._decimal = bool(decimal)
        code_page = _core.code_page_of(core.language_driver)
        self._code_page = code_page or None
        self._encoding = encoding or _CODECS.get(code_page, _UNDECLARED)
        self._table = _decoding_table(self._encoding)
        self._fields = [Field(n.decode(self._encoding, "replace"), chr(t), w, d)
                        for n, t, w, d, _ in core.columns]
        self._count = core.count
        self._deleted = None
        self._batches = {}  # the pieces of records records() is going through, by id

    # The table's facts.

    @property
    def path(self):
        """The path as given."""
        return self._path

    @property
    def fields(self):
        """The columns, a list of Field(name, type, width, decimals)."""
        return list(self._fields)

    @property
    def field_names(self):
        """The columns' names, in their order."""
        return [f.name for f in self._fields]

    @property
    def version(self):
        """The header's version byte, an int (3: dBASE III)."""
        return self._open().version

    @property
    def last_update(self):
        """The header's date of last update, a datetime.date; None when it
        is no real date."""
        return _date(self._open().date)

    @property
    def code_page(self):
        """The code page the language driver byte declares, an int; None
        when it declares none or one not known."""
        return self._code_page

    @property
    def encoding(self):
        """The codec the text is decoded with."""
        return self._encoding

    @property
    def deleted(self):
        """The number of records marked deleted."""
        if self._deleted is None:
            self._deleted = self._open().count_deleted(0, self._count)
        return self._deleted

    def __len__(self):
        """The records: the header's count, or the whole records the file
        held when it was opened where it held fewer."""
        self._open()
        return self._count

    @property
    def closed(self):
        return self._core is None

    def close(self):
        """Closes the table; closing again does nothing."""
        if self._core is not None:
            core, self._core = self._core, None
            for records in list(self._batches.values()):
                records.clear()
            core.close()

    def __enter__(self):
        self._open()
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        state = "closed" if self._core is None else f"{self._count} records"
        return f"<zentrova.Table {self._path!r}, {state}>"

    # Reading.

    def records(self, columns=None, start=0, stop=None, deleted=False, raw=False):
        """Yields the records as tuples, one value per column asked for.

        Values: C a str (trailing blanks and zero bytes removed); N an int,
        or a float where the cell has a decimal point; F a float; D a
        datetime.date; L a bool; M the memo's text (bytes for a binary
        memo), read from its .dbt or .fpt as the record is read; blank
        cells None, and so are numbers written as all '*' and dates of
        00000000. Cells of other types give their bytes.

        Args:
            columns: the names of the columns wanted, in the order wanted;
                None for all.
            start, stop: the records' indexes, from 0, as in a slice.
            deleted: the records marked deleted instead of the others.
            raw: every cell's bytes as they are in the file.

        Raises:
            zentrova.CellError: with errors="strict", at a cell that does
                not fit its type, after the records before it.
            zentrova.TableError: a memo is wanted and there is no memo file
                to read it from.
            ValueError: the table is closed.
        """
        core = self._open()
        indexes = self._indexes(columns)
        first, last, _ = slice(start, stop).indices(self._count)
        return self._records(core, indexes, first, last, bool(deleted), bool(raw))

    def _records(self, core, indexes, first, last, deleted, raw):
        for records, bad in self._pieces(core, indexes, first, last, deleted, raw):
            # close() empties the piece, so that the loop ends at once.
            self._batches[id(records)] = records
            try:
                yield from records
            finally:
                del self._batches[id(records)]
            if self._core is None:
                raise ValueError("I/O operation on a closed table")
            if bad is not None:
                self._raise(*bad)

    def _pieces(self, core, indexes, first, last, deleted, raw):
        """The records a piece at a time, each with the bad cell that ends
        the records after it, or None."""
        width = max(1, len(indexes))
        per_piece = max(1, _PIECE_VALUES // width)
        at = first
        while at < last:
            if self._core is None:
                raise ValueError("I/O operation on a closed table")
            if raw:
                records, at = core.raw_records(at, last, indexes, deleted, per_piece)
                yield records, None
                continue
            batch = core.records(at, last, indexes, self._decimal, deleted, self._errors, self._table,
                                 self._encoding, decimal.Decimal, max(1, _READ_VALUES // width))
            at = batch.next
            while True:
                records, bad = batch.take(per_piece)
                if not records and bad is None:
                    break
                yield records, bad
                if bad is not None:
                    return

    def _raise(self, record, column, cell, memo):
        field = self._fields[column]
        if memo:
            why = cell.decode()
            if why == "memo-blocks":
                raise CellError(self._path, record, field.name, cell, "the memo block lies outside the memo file")
            raise TableError(self._path, why)
        raise CellError(self._path, record, field.name, cell, _REASONS.get(field.type, "bad cell"))

    def read_columns(self, columns=None):
        """Reads whole columns of the live records: a dict of name to the
        column's values, as records() gives them.

        Where NumPy is installed, N, F, L and D columns are NumPy arrays: N
        columns of whole numbers int64, other numbers float64 (NaN for
        blanks), L bool, D datetime64[D] (NaT for blanks); a column holding
        a value of another kind (a blank logical, a bad cell kept) stays a
        list.

        Raises:
            zentrova.CellError: with errors="strict", at the first bad cell.
        """
        core = self._open()
        names = self._names(columns)
        indexes = self._indexes(names)
        try:
            import numpy
        except ImportError:
            numpy = None
        taken, bad = core.columns_of(0, self._count, indexes, self._decimal, self._errors, self._table,
                                     self._encoding, decimal.Decimal, numpy is not None)
        if bad is not None:
            self._raise(*bad)
        result = {}
        for name, (kind, values) in zip(names, taken):
            result[name] = values if kind == "list" else numpy.frombuffer(values, dtype=kind)
        return result

    def to_pandas(self, columns=None):
        """The table as a pandas.DataFrame, one column per field."""
        import pandas
        return pandas.DataFrame(self.read_columns(columns), columns=self._names(columns))

    # Helpers.

    def _open(self):
        if self._core is None:
            raise ValueError("I/O operation on a closed table")
        return self._core

    def _names(self, columns):
        if columns is None:
            return self.field_names
        if isinstance(columns, (str, bytes)):
            raise TypeError("columns must be a list of names, not one name")
        return list(columns)

    def _indexes(self, columns):
        names = self.field_names
        if columns is None:
            return list(range(len(names)))
        indexes = []
        for name in self._names(columns):
            if not isinstance(name, str):
                raise TypeError(f"a column's name must be a str, not {type(name).__name__}")
            try:
                indexes.append(names.index(name))
            except ValueError:
                raise KeyError(name) from None
        return indexes

