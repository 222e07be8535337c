"""zentrova.Table: values as python3-dbfread reads them, the documented
errors, and a file that is only ever read."""

import datetime
import decimal
import math
import os
import shutil
import stat
import subprocess
import threading

import dbfread
import pytest

import zentrova
from conftest import ROOT, run, table_bytes

SOUND_FIELDS = [("NAME", "C", 10, 0), ("AGE", "N", 3, 0), ("PRICE", "N", 8, 2), ("RATE", "F", 6, 1),
                ("BORN", "D", 8, 0), ("OK", "L", 1, 0)]


def sound(name, age, price, rate, born, ok, encoding="cp866"):
    return name.ljust(10).encode(encoding) + f"{age:>3}{price:>8}{rate:>6}{born:>8}{ok}".encode()


SOUND_RECORDS = [
    sound("Ann", "42", "3.50", "1.5", "19840101", "T"),
    sound("Иван", "0", "0.00", "-2.0", "19990303", "F"),
    (b"*", sound("Bob", "7", "12.25", "10", "20090202", "y")),
    b" " * 36,
    sound("left", "42 ", "-1.5", "7", "00000000", "?"),
]


def dbfread_records(path, encoding, deleted=False):
    table = dbfread.DBF(str(path), encoding=encoding, char_decode_errors="strict")
    return [tuple(r.values()) for r in (table.deleted if deleted else table)]


def plain(values):
    """A column as a list, a NumPy array's NaN as None."""
    values = values.tolist() if hasattr(values, "tolist") else values
    return [None if isinstance(v, float) and math.isnan(v) else v for v in values]


def same_as_dbfread(path, encoding=None):
    """Every cell, the deleted records' too, and the fields as dbfread
    reads them."""
    with zentrova.Table(path, encoding=encoding) as table:
        peer = dbfread.DBF(str(path), encoding=table.encoding, char_decode_errors="strict")
        assert [(f.name, f.type, f.width, f.decimals) for f in table.fields] == [
            (f.name.rstrip(" "), f.type, f.length, f.decimal_count) for f in peer.fields]
        assert list(table.records()) == dbfread_records(path, table.encoding)
        assert list(table.records(deleted=True)) == dbfread_records(path, table.encoding, deleted=True)
        assert len(table) - table.deleted == len(peer)
        assert table.deleted == len(list(peer.deleted))
        columns = table.read_columns()
        for i, name in enumerate(table.field_names):
            assert plain(columns[name]) == [r[i] for r in dbfread_records(path, table.encoding)], name
        return list(table.records())


def test_sound_table_reads_as_dbfread_reads_it(make_table):
    path = make_table(SOUND_FIELDS, SOUND_RECORDS)
    records = same_as_dbfread(path)
    assert records == [
        ("Ann", 42, 3.5, 1.5, datetime.date(1984, 1, 1), True),
        ("Иван", 0, 0.0, -2.0, datetime.date(1999, 3, 3), False),
        ("", None, None, None, None, None),
        ("left", 42, -1.5, 7.0, None, None),
    ]


@pytest.mark.parametrize("driver, text, encoding", [
    (0x65, "Привет", "cp866"), (0x26, "Привет", "cp866"), (0xC9, "Привет", "cp1251"), (0x03, "café", "cp1252"),
    (0x57, "naïve", "cp1252"), (0x01, "résumé", "cp437"), (0x02, "Çà", "cp850"), (0xC8, "Łódź", "cp1250"),
    (0xCB, "Αθήνα", "cp1253"), (0xCA, "Ağrı", "cp1254"), (0x64, "Brno ů", "cp852"), (0x66, "Ørsted", "cp865"),
    (0x00, "plain", "ascii"),
])
def test_the_declared_code_page_decodes_text(make_table, driver, text, encoding):
    path = make_table([("T", "C", 12, 0)], [text.encode(encoding).ljust(12)], driver=driver)
    with zentrova.Table(path) as table:
        assert table.encoding == encoding
        assert table.code_page == (None if driver == 0 else int(encoding[2:]))
    # dbfread guesses the same codec from the same byte.
    assert dbfread.DBF(str(path)).encoding == encoding
    assert same_as_dbfread(path) == [(text,)]


def test_texts_that_repeat_read_as_dbfread_reads_them(make_table):
    # Runs of one text, texts of one length that differ in their last
    # letter, Latin and Cyrillic (one and two bytes a character in a str),
    # over more records than one batch takes.
    texts = ["ab", "ab", "ac", "ac", "ab", "", "", "яб", "яб", "яв", "ab", "°", "°", "¤", "e", "Я", "я"]
    records = [texts[i % len(texts) if i % 300 else 0].encode("cp866").ljust(4) for i in range(9000)]
    path = make_table([("T", "C", 4, 0)], records)
    assert [r[0] for r in same_as_dbfread(path)][:len(texts)] == ["ab"] + texts[1:]


def test_an_encoding_given_wins_and_a_codec_of_several_bytes_decodes(make_table):
    path = make_table([("T", "C", 12, 0)], ["日本語".encode("utf-8").ljust(12), b"abc".ljust(12)], driver=0)
    assert same_as_dbfread(path, encoding="utf-8") == [("日本語",), ("abc",)]
    path = make_table([("T", "C", 8, 0)], ["中文".encode("gbk").ljust(8)], name="g.dbf")
    assert same_as_dbfread(path, encoding="gbk") == [("中文",)]


DBT = (b"\x04\0\0\0".ljust(512, b"\0") + b"hello\r\nworld\x1a\x1a".ljust(512, b"\0")
       + ("привет".encode("cp866") + b"\x1a\x1a").ljust(512, b"\0") + b"no end marker")


def test_dbase3_memos_read_as_dbfread_reads_them(make_table):
    path = make_table([("NOTE", "M", 10, 0), ("N", "N", 2, 0)],
                      [b"         1 1", b"           2", b"         2 3", b"0000000000 4", b"         3 5"],
                      version=0x83, memo=DBT)
    assert same_as_dbfread(path) == [("hello\r\nworld", 1), (None, 2), ("привет", 3), (None, 4), ("no end marker", 5)]


def fpt(*blocks, size=64):
    """A .fpt of blocks (type, data), each in its own block from 512."""
    out = b""
    for kind, data in blocks:
        block = kind.to_bytes(4, "big") + len(data).to_bytes(4, "big") + data
        out += block.ljust(-(-len(block) // size) * size, b"\0")
    first = 512 // size
    return ((first + len(out) // size).to_bytes(4, "big") + b"\0\0" + size.to_bytes(2, "big")).ljust(512, b"\0") + out


def test_foxpro_memos_read_as_dbfread_reads_them(make_table):
    memo = fpt((1, "текст".encode("cp866")), (0, b"\x01\x02\x03"), (2, b"\0obj"))
    path = make_table([("M", "M", 10, 0)], [b"         8", b"         9", b"        10", b"          "],
                      version=0xF5, memo=memo, memo_name="t.fpt")
    assert same_as_dbfread(path) == [("текст",), (b"\x01\x02\x03",), (b"\0obj",), (None,)]


def test_memo_file_found_in_any_letter_case(make_table):
    path = make_table([("M", "M", 10, 0)], [b"         1"], name="T.DBF", version=0x83, memo=DBT,
                      memo_name="T.DBT")
    with zentrova.Table(path) as table:
        assert list(table.records()) == [("hello\r\nworld",)]


def test_the_sample_table_reads_as_dbfread_reads_it():
    same_as_dbfread(ROOT / "doc" / "sample" / "people.dbf")


def test_tables_written_by_shapelib(tmp_path):
    path = tmp_path / "s.dbf"
    run("dbfcreate", path, "-s", "NAME", "20", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2")
    assert same_as_dbfread(path) == []
    for values in (["Ann", "42", "3.5"], ["Bob", "7", "12.25"], ["", "", ""], ["x" * 20, "-99", "-1234.5"]):
        run("dbfadd", path, *values)
    records = same_as_dbfread(path, encoding="cp866")
    assert records[:2] == [("Ann", 42, 3.5), ("Bob", 7, 12.25)]


@pytest.mark.parametrize("encoding", ["CP866", "CP1251", "UTF-8", "ISO-8859-1"])
def test_tables_written_by_gdal(tmp_path, encoding):
    (tmp_path / "p.csv").write_text(
        "name,age,price,born,note\nAnn,42,3.5,1984/01/01,é\nBob,7,12.25,2009/02/02,x\n,,,,\n"
        "Zoë,-3,-0.5,1999/03/03,long text here\n", encoding="utf-8")
    (tmp_path / "p.csvt").write_text('"String(20)","Integer(3)","Real(8.2)","Date","String(30)"\n')
    run("ogr2ogr", "-f", "ESRI Shapefile", "-lco", f"ENCODING={encoding}", tmp_path / "out", tmp_path / "p.csv")
    codec = {"CP866": "cp866", "CP1251": "cp1251", "UTF-8": "utf-8", "ISO-8859-1": "latin-1"}[encoding]
    path = tmp_path / "out" / "p.dbf"
    records = same_as_dbfread(path, encoding=codec)
    assert records[0] == ("Ann", 42, 3.5, datetime.date(1984, 1, 1), "é" if codec != "cp866" else "?")[:4] + \
        records[0][4:]
    assert len(records) == 4


CELLS = [
    # type, width, decimals, bytes, value
    ("N", 3, 0, b" 12", 12), ("N", 3, 0, b"-12", -12), ("N", 3, 1, b"1.5", 1.5), ("N", 3, 0, b"   ", None),
    ("N", 3, 0, b"***", None), ("N", 3, 0, b"12 ", 12), ("N", 3, 0, b" +1", 1), ("N", 3, 1, b".5 ", 0.5),
    ("N", 3, 0, b" 1.", 1.0), ("N", 25, 0, b"1234567890123456789012345", 1234567890123456789012345),
    ("F", 3, 0, b" 12", 12.0), ("F", 3, 1, b"1.5", 1.5), ("F", 3, 0, b"   ", None),
    ("N", 12, 0, b"1.111049E-01", 0.1111049), ("N", 7, 0, b" 15e+01", 150.0), ("F", 8, 0, b"-2.5E-02", -0.025),
    ("D", 8, 0, b"20240229", datetime.date(2024, 2, 29)), ("D", 8, 0, b"        ", None),
    ("D", 8, 0, b"00000000", None),
    ("L", 1, 0, b"T", True), ("L", 1, 0, b"y", True), ("L", 1, 0, b"N", False), ("L", 1, 0, b"f", False),
    ("L", 1, 0, b"?", None), ("L", 1, 0, b" ", None),
    ("C", 4, 0, b"ab  ", "ab"), ("C", 4, 0, b"  a ", "  a"), ("C", 4, 0, b"ab\0\0", "ab"), ("C", 4, 0, b"a\0b ", "a\0b"),
    ("C", 3, 0, b"   ", ""),
    ("B", 8, 0, b"\x01\x02\x03\x04\x05\x06\x07\x08", b"\x01\x02\x03\x04\x05\x06\x07\x08"),
]


@pytest.mark.parametrize("kind, width, decimals, cell, value", CELLS)
def test_a_cell_gives_its_value(make_table, kind, width, decimals, cell, value):
    path = make_table([("X", kind, width, decimals)], [cell])
    with zentrova.Table(path) as table:
        ((got,),) = table.records()
        assert got == value and type(got) is type(value), (cell, got)
        assert list(table.records(raw=True)) == [(cell,)]
    if kind != "B":
        ((peer,),) = dbfread_records(path, "cp866")
        assert peer == value and type(peer) is type(value)


# Numbers followed by zero bytes, as a database framework writes them:
# read as the numbers (the peer fails on them).
@pytest.mark.parametrize("kind, width, cell, value", [
    ("N", 8, b"12\0\0\0\0\0\0", 12), ("N", 16, b"72527513755.000\0", 72527513755.0), ("F", 6, b"-1.5\0\0", -1.5),
    ("N", 10, b"1.5E+02\0\0\0", 150.0),
])
def test_a_number_padded_with_zero_bytes_gives_its_value(make_table, kind, width, cell, value):
    path = make_table([("X", kind, width, 0)], [cell])
    with zentrova.Table(path) as table:
        ((got,),) = table.records()
        assert got == value and type(got) is type(value), (cell, got)


BAD_CELLS = [
    ("N", 3, b"x7?"), ("N", 3, b"1,5"), ("N", 3, b"1e3"), ("N", 3, b" - "), ("N", 3, b"\0\0\0"), ("N", 5, b"1.2.3"),
    ("F", 3, b"abc"), ("D", 8, b"20230229"), ("D", 8, b"2024-1-1"), ("D", 8, b"\0" * 8), ("D", 6, b"202401"),
    ("L", 1, b"x"), ("L", 1, b"\0"), ("M", 4, b"12ab"),
]


@pytest.mark.parametrize("kind, width, cell", BAD_CELLS)
def test_a_bad_cell_raises_or_gives_none_or_its_bytes(make_table, kind, width, cell):
    path = make_table([("A", "C", 2, 0), ("X", kind, width, 0)], [b"ok" + b" " * width, b"ok" + cell],
                      version=0x83 if kind == "M" else 0x03, memo=DBT if kind == "M" else None)
    with zentrova.Table(path) as table:
        records = table.records()
        assert next(records) == ("ok", None)
        with pytest.raises(zentrova.CellError) as raised:
            next(records)
        error = raised.value
        assert (error.record, error.column, error.bytes) == (1, "X", cell)
        assert isinstance(error, ValueError) and isinstance(error, zentrova.Error)
        assert "record 1, column X" in str(error)
        with pytest.raises(zentrova.CellError) as raised:
            table.read_columns()
        assert (raised.value.record, raised.value.column, raised.value.bytes) == (1, "X", cell)
    with zentrova.Table(path, errors="replace") as table:
        assert list(table.records()) == [("ok", None), ("ok", None)]
        assert plain(table.read_columns()["X"]) == [None, None]
    with zentrova.Table(path, errors="raw") as table:
        assert list(table.records()) == [("ok", None), ("ok", cell)]
        assert table.read_columns()["X"] == [None, cell]


def test_typed_values_before_a_cell_kept_as_bytes_become_objects(make_table):
    path = make_table([("D", "D", 8, 0), ("N", "N", 3, 0), ("L", "L", 1, 0)],
                      [b"19991231  7T", b"        -12F", b"00010101  0T", b"2024-1-1x7?x"])
    with zentrova.Table(path, errors="raw") as table:
        assert table.read_columns() == {
            "D": [datetime.date(1999, 12, 31), None, datetime.date(1, 1, 1), b"2024-1-1"],
            "N": [7, -12, 0, b"x7?"], "L": [True, False, True, b"x"]}


@pytest.mark.parametrize("bad_at", [0, 4095, 4096, 4500, 65535, 65536, 69999])
def test_a_bad_cell_among_many_records_ends_them_where_it_is(make_table, bad_at):
    # Records are read 65,536 cells at a time and made 4,096 at a time:
    # a bad cell anywhere, at their edges too, comes after all before it.
    records = [b"%3d" % (i % 1000) if i != bad_at else b"x7?" for i in range(70000)]
    path = make_table([("N", "N", 3, 0)], records)
    with zentrova.Table(path) as table:
        got = []
        with pytest.raises(zentrova.CellError) as raised:
            for (value,) in table.records():
                got.append(value)
        assert raised.value.record == bad_at
        assert got == [i % 1000 for i in range(bad_at)]
    with zentrova.Table(path, errors="replace") as table:
        assert [v for (v,) in table.records()] == [None if i == bad_at else i % 1000 for i in range(70000)]


def test_text_the_code_page_lacks(make_table):
    path = make_table([("T", "C", 3, 0)], [b"a\x98b"], driver=0xC9)
    with zentrova.Table(path) as table, pytest.raises(zentrova.CellError) as raised:
        list(table.records())
    assert raised.value.bytes == b"a\x98b"
    with zentrova.Table(path, errors="replace") as table:
        assert list(table.records()) == [("a\ufffdb",)]
    with zentrova.Table(path, errors="raw") as table:
        assert list(table.records()) == [(b"a\x98b",)]
    with zentrova.Table(path, encoding="utf-8") as table, pytest.raises(zentrova.CellError):
        list(table.records())
    with zentrova.Table(path, encoding="utf-8", errors="raw") as table:
        assert list(table.records()) == [(b"a\x98b",)]


def test_decimals_on_request(make_table):
    path = make_table([("N", "N", 6, 2), ("F", "F", 5, 0), ("I", "N", 3, 0)], [b"  1.50 2.25 -7", b" " * 14])
    with zentrova.Table(path, decimal=True) as table:
        assert list(table.records()) == [(decimal.Decimal("1.50"), decimal.Decimal("2.25"), decimal.Decimal(-7)),
                                         (None, None, None)]


def test_columns_start_stop_and_deleted(make_table):
    path = make_table(SOUND_FIELDS, SOUND_RECORDS)
    with zentrova.Table(path) as table:
        assert len(table) == 5 and table.deleted == 1
        assert list(table.records(["OK", "NAME"])) == [(True, "Ann"), (False, "Иван"), (None, ""), (None, "left")]
        assert list(table.records(["AGE"], start=1, stop=4)) == [(0,), (None,)]
        assert list(table.records(["AGE"], start=-2)) == [(None,), (42,)]
        assert list(table.records(["AGE"], deleted=True)) == [(7,)]
        assert list(table.records([])) == [(), (), (), ()]
        with pytest.raises(KeyError):
            table.records(["NOPE"])
        with pytest.raises(TypeError):
            table.records("NAME")
        with pytest.raises(TypeError):
            table.records(start="1")


def test_facts_of_the_header(make_table):
    path = make_table(SOUND_FIELDS, SOUND_RECORDS, date=(124, 2, 29), version=0x03)
    with zentrova.Table(path) as table:
        assert table.version == 3 and table.last_update == datetime.date(2024, 2, 29) and table.code_page == 866
        assert table.fields[2] == zentrova.Field("PRICE", "N", 8, 2)
        assert repr(table).endswith("5 records>")
    path = make_table(SOUND_FIELDS, SOUND_RECORDS, date=(124, 2, 30), name="bad-date.dbf")
    with zentrova.Table(path) as table:
        assert table.last_update is None


def test_numpy_and_pandas(make_table):
    numpy = pytest.importorskip("numpy")
    pandas = pytest.importorskip("pandas")
    path = make_table(SOUND_FIELDS, SOUND_RECORDS[:2])
    with zentrova.Table(path) as table:
        columns = table.read_columns()
        assert columns["AGE"].dtype == numpy.int64 and list(columns["AGE"]) == [42, 0]
        assert columns["PRICE"].dtype == numpy.float64
        assert columns["OK"].dtype == bool and list(columns["OK"]) == [True, False]
        assert columns["BORN"].dtype == numpy.dtype("datetime64[D]")
        assert columns["NAME"] == ["Ann", "Иван"]
        frame = table.to_pandas()
        assert list(frame.columns) == table.field_names and len(frame) == 2
    path = make_table(SOUND_FIELDS, SOUND_RECORDS, name="blanks.dbf")
    with zentrova.Table(path) as table:
        columns = table.read_columns(["AGE", "BORN", "OK"])
        assert columns["AGE"].dtype == numpy.float64 and numpy.isnan(columns["AGE"][2])
        assert numpy.isnat(columns["BORN"][2])
        assert columns["OK"] == [True, False, None, None]


def test_errors_of_the_file(tmp_path, make_table):
    with pytest.raises(FileNotFoundError):
        zentrova.Table(tmp_path / "none.dbf")
    with pytest.raises(IsADirectoryError):
        zentrova.Table(tmp_path)
    fifo = tmp_path / "fifo.dbf"
    os.mkfifo(fifo)
    with pytest.raises(zentrova.TableError) as raised:
        zentrova.Table(fifo)
    assert raised.value.refusal == "not-normal-file"
    (tmp_path / "short.dbf").write_bytes(b"\x03" * 31)
    with pytest.raises(zentrova.TableError) as raised:
        zentrova.Table(tmp_path / "short.dbf")
    assert raised.value.refusal == "short" and isinstance(raised.value, zentrova.Error)
    many = make_table([(f"C{i}", "C", 1, 0) for i in range(256)], [b" " * 256], name="many.dbf")
    with pytest.raises(zentrova.TableError) as raised:
        zentrova.Table(many)
    assert raised.value.refusal == "too-many-columns"
    narrow = tmp_path / "narrow.dbf"
    data = bytearray(table_bytes(SOUND_FIELDS, SOUND_RECORDS))
    data[10:12] = (5).to_bytes(2, "little")
    narrow.write_bytes(data)
    with pytest.raises(zentrova.TableError) as raised:
        zentrova.Table(narrow)
    assert raised.value.refusal == "record-length"
    memo_less = make_table([("M", "M", 10, 0)], [b"         1"], name="nomemo.dbf", version=0x83)
    with zentrova.Table(memo_less) as table, pytest.raises(zentrova.TableError) as raised:
        list(table.records())
    assert raised.value.refusal == "memo-missing"
    with pytest.raises(TypeError):
        zentrova.Table(42)
    with pytest.raises(ValueError):
        zentrova.Table(memo_less, errors="ignore")


def test_a_closed_table_raises_value_error(make_table):
    path = make_table(SOUND_FIELDS, SOUND_RECORDS)
    table = zentrova.Table(path)
    records = table.records()
    next(records)
    table.close()
    table.close()
    assert table.closed
    for call in (lambda: len(table), lambda: table.records(), lambda: table.version, lambda: table.deleted,
                 lambda: next(records), lambda: table.read_columns()):
        with pytest.raises(ValueError):
            call()


def open_modes(path):
    """The access modes of this process's open files on path."""
    modes = []
    for fd in os.listdir("/proc/self/fd"):
        try:
            if os.path.samefile(f"/proc/self/fd/{fd}", path):
                with open(f"/proc/self/fdinfo/{fd}") as info:
                    flags = int(info.readline().split()[1], 8)
                modes.append(flags & os.O_ACCMODE)
        except OSError:
            pass
    return modes


def test_the_table_and_its_memo_are_only_read(make_table):
    path = make_table([("M", "M", 10, 0)], [b"         1"], version=0x83, memo=DBT)
    memo = path.with_suffix(".dbt")
    for p in (path, memo):
        os.utime(p, (1_000_000_000, 1_000_000_000))
    before = [(p.read_bytes(), p.stat().st_mtime_ns) for p in (path, memo)]
    path.chmod(stat.S_IRUSR)
    with zentrova.Table(path) as table:
        assert list(table.records()) == [("hello\r\nworld",)]
        assert open_modes(path) == [os.O_RDONLY] and open_modes(memo) == [os.O_RDONLY]
    assert open_modes(path) == [] and open_modes(memo) == []
    assert [(p.read_bytes(), p.stat().st_mtime_ns) for p in (path, memo)] == before


def test_records_read_while_another_process_appends_are_whole(make_table):
    record = "X" * 30 + "{:>10}"
    path = make_table([("T", "C", 30, 0), ("N", "N", 10, 0)], [record.format(i).encode() for i in range(1000)],
                      end=False)
    writer = subprocess.Popen(["/usr/bin/python3", "-c", f"""
import struct
with open({str(path)!r}, "r+b") as f:
    count = 1000
    for i in range(1000, 20000):
        f.seek(0, 2)
        f.write(b" " + {record!r}.format(i).encode())
        count += 1
        f.seek(4)
        f.write(struct.pack("<I", count))
        f.flush()
"""])
    try:
        seen = []
        while writer.poll() is None or not seen:
            with zentrova.Table(path) as table:
                records = list(table.records())
                assert len(records) == len(table)
                assert records == [("X" * 30, i) for i in range(len(records))]
                seen.append(len(records))
    finally:
        writer.wait()
    assert writer.returncode == 0 and seen[0] >= 1000


def test_two_threads_on_two_tables(tmp_path):
    expected = {}
    paths = []
    for n in range(2):
        rows = [f"{n}-{i:06}".ljust(10).encode() + f"{i:8}".encode() for i in range(20000)]
        path = tmp_path / f"{n}.dbf"
        path.write_bytes(table_bytes([("T", "C", 10, 0), ("N", "N", 8, 0)], rows))
        paths.append(path)
        expected[n] = [(f"{n}-{i:06}", i) for i in range(20000)]
    got = {}

    def read(n):
        with zentrova.Table(paths[n]) as table:
            got[n] = list(table.records())

    threads = [threading.Thread(target=read, args=(n,)) for n in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert got == expected


def test_damaged_cases_raise_only_the_documented_errors(inspect_cases):
    documented = (zentrova.TableError, zentrova.CellError, IsADirectoryError, FileNotFoundError)
    outcomes = set()
    for path in inspect_cases:
        report = zentrova.inspect(path)
        try:
            with zentrova.Table(path) as table:
                for errors in ("replace", "raw"):
                    with zentrova.Table(path, errors=errors) as other:
                        assert len(list(other.records())) == len(table) - table.deleted
                        list(other.records(deleted=True))
                records = list(table.records())
        except documented as error:
            outcomes.add(type(error).__name__)
            if isinstance(error, zentrova.TableError) and report["refusal"] in ("short", "too-many-columns"):
                assert error.refusal == report["refusal"]
            continue
        outcomes.add("read")
        if report["status"] == 0 and report["cells"]["checked"]:
            try:
                peer = dbfread_records(path, table.encoding)
            except dbfread.exceptions.DBFNotFound:
                continue
            except dbfread.exceptions.MissingMemoFile:
                continue
            except ValueError:
                # The peer cannot read numbers padded with zero bytes, a
                # writer's convention the inspection notes.
                assert any(c["cells"]["nul_padded"] > 0 for c in report["columns"]), path
                continue
            assert records == peer, path
    assert {"read", "TableError", "CellError", "FileNotFoundError", "IsADirectoryError"} <= outcomes


def test_help_shows_the_interface():
    for thing in (zentrova, zentrova.inspect, zentrova.inspect_many, zentrova.repair, zentrova.Table,
                  zentrova.Table.records, zentrova.Table.read_columns, zentrova.TableError, zentrova.CellError):
        assert thing.__doc__ and len(thing.__doc__) > 40, thing
    stubs = os.path.join(os.path.dirname(zentrova.__file__), "__init__.pyi")
    with open(stubs) as f:
        text = f.read()
    for name in zentrova.__all__:
        assert name in text


def test_columns_the_inspection_finds_sound_read_without_a_cell_error(inspect_cases):
    checked = 0
    for path in inspect_cases:
        report = zentrova.inspect(path)
        if not report.get("cells", {}).get("checked"):
            continue
        # Memos are read only from a memo file found.
        types = "NFDLM" if report.get("memo", {}).get("state", "found") == "found" else "NFDL"
        sound = [c["name"] for c in report["columns"]
                 if c["type"] in types and c["cells"]["checked"] and c["cells"]["bad"] == 0
                 and c["cells"]["outside_memo"] == 0]
        try:
            table = zentrova.Table(path)
        except zentrova.TableError:
            continue
        with table:
            names = [n for n in sound if n in table.field_names]
            list(table.records(names))
            checked += len(names)
        # And a column with bad cells raises.
        bad = [c["name"] for c in report["columns"] if c["type"] in "NFDL" and c["cells"]["bad"] > 0]
        for name in bad:
            with zentrova.Table(path) as table, pytest.raises(zentrova.CellError):
                list(table.records([name]))
    assert checked > 10
