"""zentrova: dBASE tables (.dbf) inspected, mended and read from Python.

- inspect(path) and inspect_many(paths): why a table does or does not
  open, exactly as zentrova-inspect --json reports it;
- repair(path, ...): its mends, as zentrova-repair --json reports them;
- Table(path): the table read without changing a byte of it.

Errors: zentrova.Error and its children TableError and CellError; the
built-in OSErrors (FileNotFoundError, PermissionError, IsADirectoryError)
where the system is the cause. Every call that reads a table releases the
interpreter's lock while it reads. doc/python.md has an example of each.
"""

from ._errors import CellError, Error, TableError
from ._inspection import inspect, inspect_many, repair
from ._table import Field, Table

__all__ = ["CellError", "Error", "Field", "Table", "TableError", "inspect", "inspect_many", "repair"]
