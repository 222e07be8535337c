// Reading records: whole, split into cells, one cell, and the deletion
// mark.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "testing/TestSupport.h"

using namespace std::string_literals;

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::ColumnLayout;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

using Cells = std::vector<std::wstring>;

// A table written into a fresh folder and opened.
class OpenTable {
 public:
  explicit OpenTable(const TableLayout& layout) : OpenTable(BuildTable(layout)) {}
  explicit OpenTable(const Bytes& bytes) {
    WriteFile(path(), bytes);
    // ASSERT_TRUE works by returning from a void function and cannot stand in a constructor, so a
    // fixture that fails to open throws and ends the test before any read.
    if (!table.OpenDBF(Wide(path()))) throw std::runtime_error("fixture does not open");
  }
  std::filesystem::path path() const { return dir / "t.dbf"; }

  // Members are destroyed in reverse order, so with the folder first the table goes while the
  // folder object still exists.
  TempDir dir;
  KVDBF table;
};

// The table's bytes with the header's RecordLength replaced, negative
// values included.
Bytes WithRecordLength(const TableLayout& layout, int16_t length) {
  Bytes bytes = BuildTable(layout);
  // Bytes 10 and 11 hold the record length, low byte first. The cast to unsigned keeps the two's
  // complement bits: -3 becomes 0xFFFD and is stored as FD FF.
  bytes[10] = static_cast<char>(static_cast<uint16_t>(length) & 0xFF);
  bytes[11] = static_cast<char>(static_cast<uint16_t>(length) >> 8);
  return bytes;
}

// Two columns, 3 and 2 bytes wide.
const std::vector<ColumnLayout> kThreeAndTwo = {{"FIRST", 'C', 3}, {"SECOND", 'C', 2}};

TEST(KVDBFReadTest, ZeroBytesAreSpacesInCellsAndU0000Elsewhere) {
  // The s suffix keeps the zero byte inside the literal; a plain one would end at it. The zero is
  // at data index 2, inside the first cell, so GetRowCols turns it into a space, while GetRow and
  // GetColumn hand it through. ASCII letters decode alike either way, hence one set of
  // expectations for both values of oem.
  OpenTable t({kThreeAndTwo, {" AB\0xy"s}});
  for (bool oem : {true, false}) {
    Cells cells;
    ASSERT_TRUE(t.table.GetRowCols(cells, 1, oem)) << oem;
    EXPECT_EQ((Cells{L"AB ", L"xy"}), cells) << oem;
    EXPECT_EQ(L"AB\0xy"s, t.table.GetRow(1, oem)) << oem;
    EXPECT_EQ(L"AB\0"s, t.table.GetColumn(1, 1, oem)) << oem;
    EXPECT_EQ(L"xy", t.table.GetColumn(1, 2, oem)) << oem;
  }
}

TEST(KVDBFReadTest, OemConversionIsOnByDefaultAndStopsAtTheFirstZero) {
  // CP866 0x80 0xEF is "Ая"; read as Windows-1251 the same bytes are "Ђп".
  OpenTable t({kThreeAndTwo, {" \x80\xEF\x80\x80\xEF"s, " \x80\0\x80\x80\xEF"s}});
  Cells cells;

  EXPECT_EQ(L"АяААя", t.table.GetRow(1));
  EXPECT_EQ(L"ЂпЂЂп", t.table.GetRow(1, false));
  ASSERT_TRUE(t.table.GetRowCols(cells, 1));
  EXPECT_EQ((Cells{L"АяА", L"Ая"}), cells);
  ASSERT_TRUE(t.table.GetRowCols(cells, 1, false));
  EXPECT_EQ((Cells{L"ЂпЂ", L"Ђп"}), cells);
  EXPECT_EQ(L"Ая", t.table.GetColumn(1, 2));
  EXPECT_EQ(L"Ђп", t.table.GetColumn(1, 2, false));

  // The record is one string to the conversion, a cell another.
  EXPECT_EQ(L"А\0ЂЂп"s, t.table.GetRow(2));
  // The first zero is at index 1. The first cell starts before it and goes to the OEM conversion,
  // which leaves the 0x80 after the zero to ANSI. The second starts at 3, past the zero, and is
  // ANSI throughout. GetColumn decodes only its own two bytes, which hold no zero, so there the
  // same cell is OEM text.
  ASSERT_TRUE(t.table.GetRowCols(cells, 2));
  EXPECT_EQ((Cells{L"А Ђ", L"Ђп"}), cells);
  EXPECT_EQ(L"Ая", t.table.GetColumn(2, 2));
}

TEST(KVDBFReadTest, CellsFromTheRecordsFirstZeroOnAreNotOemConverted) {
  // CP866 0x80 is 'А'; Windows-1251 reads it as 'Ђ'.
  struct Case {
    const char* name;
    Bytes record;
    Cells cells;
    std::wstring row;
  };
  const Case cases[] = {
      {"no zero", " \x80\x81\x82\x83\x84\x85"s, {L"АБ", L"ВГ", L"ДЕ"}, L"АБВГДЕ"},
      {"zero first", " \0\x80\x80\x80\x80\x80"s, {L" Ђ", L"ЂЂ", L"ЂЂ"}, L"\0ЂЂЂЂЂ"s},
      {"zero ends the first cell", " \x80\0\x80\x80\x80\x80"s, {L"А ", L"ЂЂ", L"ЂЂ"}, L"А\0ЂЂЂЂ"s},
      {"zero starts the last cell", " \x80\x80\x80\x80\0\x80"s, {L"АА", L"АА", L" Ђ"}, L"АААА\0Ђ"s},
      {"zeros in every cell", " \x80\0\0\x80\x80\0"s, {L"А ", L" Ђ", L"Ђ "}, L"А\0\0ЂЂ\0"s},
  };
  // The cells start at data indexes 0, 2 and 4, and a cell is OEM converted only if its start lies
  // below the index of the first zero. With the zero at 4 the last cell starts on it, not before
  // it, and so is ANSI.
  const std::vector<ColumnLayout> columns = {{"A", 'C', 2}, {"B", 'C', 2}, {"C", 'C', 2}};
  for (const Case& c : cases) {
    OpenTable t({columns, {c.record}});
    Cells cells;
    ASSERT_TRUE(t.table.GetRowCols(cells, 1)) << c.name;
    EXPECT_EQ(c.cells, cells) << c.name;
    EXPECT_EQ(c.row, t.table.GetRow(1)) << c.name;
  }
}

TEST(KVDBFReadTest, CellsReplaceWhatTheArrayHeld) {
  OpenTable t({{{"A", 'C', 1}, {"B", 'C', 3}}, {" abcd", " \0\0\0\0"s}});
  // Four strings for a two-column table: the array must shrink to two and each string to its
  // column's width. The second read reuses the array, so nothing of abcd may remain.
  Cells cells = {L"a much longer string than any cell", L"", L"x", L"y"};
  ASSERT_TRUE(t.table.GetRowCols(cells, 1));
  EXPECT_EQ((Cells{L"a", L"bcd"}), cells);
  ASSERT_TRUE(t.table.GetRowCols(cells, 2));
  EXPECT_EQ((Cells{L" ", L"   "}), cells);
}

TEST(KVDBFReadTest, RowsAndColumnsOutOfRangeAreRefused) {
  OpenTable t({kThreeAndTwo, {" abcde", "*fghij"}});
  const Cells untouched = {L"left", L"as", L"it was"};
  for (int32_t row : {0, -1, 3, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(L"", t.table.GetRow(row)) << row;
    Cells cells = untouched;
    EXPECT_FALSE(t.table.GetRowCols(cells, row)) << row;
    EXPECT_EQ(untouched, cells) << row;
    EXPECT_EQ(L"", t.table.GetColumn(row, 1)) << row;
    EXPECT_FALSE(t.table.IsRowDeleted(row)) << row;
  }
  for (int32_t column : {0, -1, 3, std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(L"", t.table.GetColumn(1, column)) << column;
  }

  // Without columns every reader but the deletion mark refuses.
  t.table.EraseColumns();
  EXPECT_EQ(L"", t.table.GetRow(1));
  Cells cells = untouched;
  EXPECT_FALSE(t.table.GetRowCols(cells, 1));
  EXPECT_EQ(untouched, cells);
  EXPECT_EQ(L"", t.table.GetColumn(1, 1));
  // IsRowDeleted checks the row alone, not the column count, and so still finds the asterisk on
  // row 2.
  EXPECT_TRUE(t.table.IsRowDeleted(2));
}

TEST(KVDBFReadTest, DeletionMark) {
  OpenTable t({kThreeAndTwo, {" abcde", "*fghij", "Xklmno", "\0pqrst"s}});
  EXPECT_FALSE(t.table.IsRowDeleted(1));
  EXPECT_TRUE(t.table.IsRowDeleted(2));
  EXPECT_FALSE(t.table.IsRowDeleted(3));
  EXPECT_FALSE(t.table.IsRowDeleted(4));

  // A marked record reads like any other.
  Cells cells;
  EXPECT_EQ(L"fghij", t.table.GetRow(2));
  ASSERT_TRUE(t.table.GetRowCols(cells, 2));
  EXPECT_EQ((Cells{L"fgh", L"ij"}), cells);
  EXPECT_EQ(L"ij", t.table.GetColumn(2, 2));
}

TEST(KVDBFReadTest, EveryCallReadsTheFile) {
  OpenTable t({kThreeAndTwo, {" abcde", " fghij"}});
  EXPECT_EQ(L"fghij", t.table.GetRow(2));
  EXPECT_FALSE(t.table.IsRowDeleted(2));
  {
    // Another writer changes the second record behind the object's back.
    std::fstream other(t.path(), std::ios::in | std::ios::out | std::ios::binary);
    // The header takes 32 + 2 * 32 + 1 = 97 bytes and a record 1 + 3 + 2 = 6, so this is the flag
    // byte of row 2. The six bytes written replace exactly that record.
    other.seekp(97 + 6);
    other.write("*FGHIJ", 6);
  }
  EXPECT_EQ(L"FGHIJ", t.table.GetRow(2));
  Cells cells;
  ASSERT_TRUE(t.table.GetRowCols(cells, 2));
  EXPECT_EQ((Cells{L"FGH", L"IJ"}), cells);
  EXPECT_EQ(L"IJ", t.table.GetColumn(2, 2));
  EXPECT_TRUE(t.table.IsRowDeleted(2));

  // The header and columns outlive the close; the file does not.
  t.table.CloseDBF();
  // The row still passes the range check against the kept header, so the call gets as far as the
  // read and fails there instead of returning an empty string.
  EXPECT_THROW(t.table.GetRow(1), std::system_error);
  EXPECT_THROW(t.table.GetRowCols(cells, 1), std::system_error);
  EXPECT_THROW(t.table.GetColumn(1, 1), std::system_error);
  EXPECT_THROW(t.table.IsRowDeleted(1), std::system_error);
}

TEST(KVDBFReadTest, RecordsBeyondTheEndOfTheFileReadAsZeros) {
  // The header claims a record the file does not hold.
  OpenTable t({kThreeAndTwo, {" abcde"}, true, 2});
  // The file is 97 + 6 + 1 = 104 bytes long. Row 2 starts at 103, on the end marker, and its five
  // data bytes would start at 104, where nothing is left.
  EXPECT_EQ(std::wstring(5, L'\0'), t.table.GetRow(2));
  Cells cells;
  ASSERT_TRUE(t.table.GetRowCols(cells, 2));
  EXPECT_EQ((Cells{L"   ", L"  "}), cells);
  EXPECT_FALSE(t.table.IsRowDeleted(2));  // its flag is the end marker
}

TEST(KVDBFReadTest, ColumnsWiderThanTheRecordAreAnIndexError) {
  // Data of 4 bytes under columns of 3 and 2.
  OpenTable t({kThreeAndTwo, {" abcd", " efgh"}, true, -1, -1, 5});
  Cells cells = {L"old"};
  EXPECT_THROW(t.table.GetRowCols(cells, 1), std::out_of_range);
  // The data is 5 - 1 = 4 bytes. The first cell takes 3, leaving 1 for a column of 2; that cell is
  // filled up with a space before the exception is thrown, so the caller's array has changed
  // although the call failed.
  EXPECT_EQ((Cells{L"abc", L"d "}), cells);
  EXPECT_EQ(L"abcd", t.table.GetRow(1));
  EXPECT_EQ(L"abc", t.table.GetColumn(1, 1));

  // The cells after the one cut short are new, empty strings.
  OpenTable three({{{"A", 'C', 3}, {"B", 'C', 2}, {"C", 'C', 2}}, {" abcd"}, true, -1, -1, 5});
  cells = {L"w", L"x", L"y", L"z"};
  EXPECT_THROW(three.table.GetRowCols(cells, 1), std::out_of_range);
  EXPECT_EQ((Cells{L"abc", L"d ", L""}), cells);
}

TEST(KVDBFReadTest, EmptyCellsAndRecords) {
  struct Case {
    const char* name;
    Bytes table;
    Cells cells;        // GetRowCols of row 1; empty: an index error
    std::wstring row;   // GetRow of row 1
    std::wstring cell;  // GetColumn of row 1, column 2
  };
  const std::vector<ColumnLayout> no_width = {{"A", 'C', 0}, {"B", 'C', 0}};
  const Case cases[] = {
      {"a column of width 0 in a wider record",
       BuildTable({{{"A", 'C', 2}, {"Z", 'C', 0}, {"B", 'C', 1}}, {" abc", " def"}}),
       {L"ab", L"", L"c"},
       L"abc",
       L""},
      {"record length 1", BuildTable({no_width, {" ", "*"}}), {L"", L""}, L"", L""},
      {"record length 0", WithRecordLength({no_width, {" ", "*"}}, 0), {L"", L""}, L"", L""},
      {"record length -3", WithRecordLength({no_width, {" ", "*"}}, -3), {L"", L""}, L"", L""},
      {"record length 0 under columns", WithRecordLength({kThreeAndTwo, {" abcde"}}, 0), {}, L"", L"de"},
  };
  for (const Case& c : cases) {
    OpenTable t(c.table);
    Cells cells;
    // Each table here has columns, so a successful call yields at least one cell and an empty list
    // is free to stand for the exception.
    if (c.cells.empty()) {
      EXPECT_THROW(t.table.GetRowCols(cells, 1), std::out_of_range) << c.name;
    } else {
      ASSERT_TRUE(t.table.GetRowCols(cells, 1)) << c.name;
      EXPECT_EQ(c.cells, cells) << c.name;
    }
    EXPECT_EQ(c.row, t.table.GetRow(1)) << c.name;
    // GetColumn adds up column widths and does not look at the record length. With length 0 under
    // columns of 3 and 2 it still finds de, 1 + 3 bytes into the record, where GetRow returns
    // nothing.
    EXPECT_EQ(c.cell, t.table.GetColumn(1, 2)) << c.name;
    EXPECT_FALSE(t.table.IsRowDeleted(1)) << c.name;
  }
}

TEST(KVDBFReadTest, RecordsPlacedBeforeTheFileAreFileErrors) {
  // A negative record length puts later records before the start of the
  // file.
  OpenTable t(WithRecordLength({kThreeAndTwo, {}, true, 100}, -5));
  // Row 100 starts at 97 + 99 * -5 = -398. The data length is held at zero for a negative record
  // length, so GetRow asks for no bytes, and the position alone makes the read fail.
  EXPECT_THROW(t.table.GetRow(100), std::system_error);
  Cells cells;
  // The read fails before the split begins, so this is not the std::out_of_range that columns
  // wider than the data give.
  EXPECT_THROW(t.table.GetRowCols(cells, 100), std::system_error);
  EXPECT_THROW(t.table.GetColumn(100, 1), std::system_error);
  EXPECT_THROW(t.table.IsRowDeleted(100), std::system_error);
}

}  // namespace
