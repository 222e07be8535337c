// Tables exchanged with Debian's independent DBF tools, run as black
// boxes: shapelib's dbfcreate, dbfadd and dbfdump, GDAL's ogr2ogr and
// python3-dbfread.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KVDBF.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// Runs a tool and expects it to succeed; returns its standard output.
std::string RunTool(const char* tool, const std::vector<std::string>& args) {
  // Both checks are EXPECTs, so a failed tool is reported and its output is still returned; the
  // caller's own comparison then runs on whatever that was.
  EXPECT_TRUE(std::filesystem::exists(tool)) << tool << " is missing: scripts/install-deps.sh installs it";
  const auto result = RunProgram(tool, args);
  EXPECT_EQ(0, result.exit_code) << tool << ": " << result.standard_error;
  return result.standard_output;
}

// The width is the full one, as the tools state it; ExpectColumns converts it to what GetColSize
// gives.
struct ColumnExpect {
  const wchar_t* name;  // zero padded to 11 characters
  char type;
  int width;
};

using Cells = std::vector<std::wstring>;

// The record's cells through GetRowCols, and each through GetColumn.
Cells RowCells(KVDBF& table, int32_t row, bool oem) {
  // The vector counts from 0 and the table's columns from 1, hence c + 1. Cells keep their
  // padding, so callers compare full widths.
  Cells cells;
  EXPECT_TRUE(table.GetRowCols(cells, row, oem)) << row;
  for (size_t c = 0; c < cells.size(); ++c) {
    EXPECT_EQ(cells[c], table.GetColumn(row, static_cast<int32_t>(c + 1), oem)) << row << " " << c + 1;
  }
  return cells;
}

// Text longer than the width is cut to it.
std::wstring Padded(std::wstring text, size_t width) {
  text.resize(width, L' ');
  return text;
}

void ExpectColumns(KVDBF& table, const std::vector<ColumnExpect>& columns) {
  // Stops before a missing column is asked for. A fatal failure leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(columns.size(), table.ColumnsCount());
  for (size_t i = 0; i < columns.size(); ++i) {
    const auto c = static_cast<uint8_t>(i + 1);
    std::wstring name = columns[i].name;
    // GetColName returns all 11 characters of the name field, and the comparison counts the zeros:
    // "NAME" is four letters and seven zeros.
    name.resize(11, L'\0');
    EXPECT_EQ(name, table.GetColName(c)) << i;
    EXPECT_EQ(columns[i].type, table.GetColType(c)) << i;
    // GetColSize gives one less than the width, 19 for a column of 20.
    EXPECT_EQ(columns[i].width - 1, table.GetColSize(c)) << i;
  }
}

TEST(InteropTest, OpensTablesWrittenByShapelib) {
  TempDir dir;
  const std::string path = (dir / "s.dbf").string();
  // -s takes a name and a width, -n a name, a width and the decimals.
  RunTool(DBFCREATE, {path, "-s", "NAME", "20", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2"});
  {
    // The block ends this table's life before dbfadd changes the same file.
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path)));
    EXPECT_EQ(0, table.RowsCount());
    ExpectColumns(table, {{L"NAME", 'C', 20}, {L"AGE", 'N', 3}, {L"PRICE", 'N', 8}});
    // A row past the end gives an empty string; here even the first row is past it.
    EXPECT_EQ(L"", table.GetRow(1));
    table.CloseDBF();
  }
  RunTool(DBFADD, {path, "Ann", "42", "3.5"});
  RunTool(DBFADD, {path, "Bob", "7", "12.25"});
  RunTool(DBFADD, {path, "\x88\xa2\xa0\xad", "0", "0"});  // "Иван" in code page 866
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(path)));
  EXPECT_EQ(3, table.RowsCount());
  ExpectColumns(table, {{L"NAME", 'C', 20}, {L"AGE", 'N', 3}, {L"PRICE", 'N', 8}});
  // Numbers come back as stored, right-aligned with the column's decimals: 3.5 in a width of 8
  // with 2 decimals is four spaces and "3.50".
  EXPECT_EQ((Cells{Padded(L"Ann", 20), L" 42", L"    3.50"}), RowCells(table, 1, false));
  EXPECT_EQ((Cells{Padded(L"Bob", 20), L"  7", L"   12.25"}), RowCells(table, 2, false));
  // Only this row needs the OEM code page; the others are plain ASCII and read the same without
  // it.
  EXPECT_EQ((Cells{Padded(L"Иван", 20), L"  0", L"    0.00"}), RowCells(table, 3, true));
  // GetRow joins the cells with nothing between them: 20 + 3 + 8 = 31 characters.
  EXPECT_EQ(Padded(L"Bob", 20) + L"  7   12.25", table.GetRow(2, false));
  for (int32_t row = 1; row <= 3; ++row) EXPECT_FALSE(table.IsRowDeleted(row)) << row;
  table.CloseDBF();
  // After our close the tool still reads the table.
  EXPECT_EQ(
      "NAME                 AGE    PRICE \nAnn                   42     3.50 \nBob                    7    12.25 \n"
      "\x88\xa2\xa0\xad                   0     0.00 \n",
      RunTool(DBFDUMP, {path}));
}

TEST(InteropTest, OpensTablesWrittenByGdal) {
  TempDir dir;
  WriteFile(dir / "p.csv",
            "name,age,price,born,ok\nAnn,42,3.5,1984/01/01,true\nBob,7,12.25,2009/02/02,false\n"
            "Иван,0,0,1999/03/03,true\n");
  // GDAL 3.6 writes a Boolean column as N(1); none of the tools writes L.
  WriteFile(dir / "p.csvt", "\"String(20)\",\"Integer(3)\",\"Real(8.2)\",\"Date\",\"Integer(Boolean)\"\n");
  // The UTF-8 text is recoded into code page 866, the table class's OEM
  // code page here.
  RunTool(OGR2OGR,
          {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP866", (dir / "out").string(), (dir / "p.csv").string()});
  KVDBF table;
  // ogr2ogr treats "out" as a folder and names the table in it after the CSV file.
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "out" / "p.dbf")));
  EXPECT_EQ(3, table.RowsCount());
  ExpectColumns(table, {{L"name", 'C', 20}, {L"age", 'N', 3}, {L"price", 'N', 8}, {L"born", 'D', 8}, {L"ok", 'N', 1}});
  // The date loses its slashes on the way, 1984/01/01 to 19840101, and true arrives as the number
  // 1.
  EXPECT_EQ((Cells{Padded(L"Ann", 20), L" 42", L"    3.50", L"19840101", L"1"}), RowCells(table, 1, true));
  EXPECT_EQ((Cells{Padded(L"Bob", 20), L"  7", L"   12.25", L"20090202", L"0"}), RowCells(table, 2, true));
  EXPECT_EQ((Cells{Padded(L"Иван", 20), L"  0", L"    0.00", L"19990303", L"1"}), RowCells(table, 3, true));
  table.CloseDBF();
}

// What python3-dbfread reads from a table; column names keep the space
// padding the class gives them.
std::string Dbfread(const std::filesystem::path& table) {
  return RunTool(DEBIAN_PYTHON, {DBFREAD_SCRIPT, table.string()});
}

// Each line gives name, type, width and decimals. A name takes 11 characters and a space follows,
// so "NAME" has eight spaces after it.
const char kFields[] =
    "field NAME        C 20 0\nfield AGE         N 3 0\nfield PRICE       N 8 2\nfield BORN        D 8 0\n"
    "field OK          L 1 0\n";

// shapelib's view: the field descriptions, then the raw cells.
const char kDumpFields[] =
    "Field 0: Type=C/String, Title=`NAME', Width=20, Decimals=0\n"
    "Field 1: Type=N/Integer, Title=`AGE', Width=3, Decimals=0\n"
    "Field 2: Type=N/Double, Title=`PRICE', Width=8, Decimals=2\n"
    "Field 3: Type=D/Double, Title=`BORN', Width=8, Decimals=0\n"
    "Field 4: Type=L/Double, Title=`OK', Width=1, Decimals=0\n"
    "NAME                 AGE    PRICE     BORN OK \n";

// A table with every kind of column, created and filled here.
std::filesystem::path WriteTable(const TempDir& dir) {
  auto path = dir / "k.dbf";
  KVDBF table;
  // The columns must be complete before CreateDBF, and rows can be added only after it.
  EXPECT_TRUE(table.AddColumn(L"NAME", 'C', 20));
  EXPECT_TRUE(table.AddColumn(L"AGE", 'N', 3));
  EXPECT_TRUE(table.AddColumn(L"PRICE", 'N', 8, 2));
  EXPECT_TRUE(table.AddColumn(L"BORN", 'D', 8));
  EXPECT_TRUE(table.AddColumn(L"OK", 'L', 1));
  EXPECT_TRUE(table.CreateDBF(Wide(path)));
  // A row is one text with no separators, each cell at its full width: 20 + 3 + 8 + 8 + 1 = 40
  // characters. One space too few would shift every cell after it.
  EXPECT_TRUE(table.AddRow(Padded(L"Ann", 20) + L" 42    3.5019840101T"));
  EXPECT_TRUE(table.AddRow(Padded(L"Bob", 20) + L"  7   12.2520090202F"));
  // "?" is the DBF mark for a logical value not yet set; dbfread reports it as null.
  EXPECT_TRUE(table.AddRow(Padded(L"Иван", 20) + L"  0    0.0019990303?"));
  EXPECT_TRUE(table.AddEmptyRows(1));
  // The tools open the file next, so it is closed first. The path is good only while the caller's
  // TempDir lives.
  table.CloseDBF();
  return path;
}

TEST(InteropTest, TablesWrittenHereReadInDbfread) {
  TempDir dir;
  const auto path = WriteTable(dir);
  // In the blank record the text column reads as an empty string and the other types as null.
  EXPECT_EQ(std::string(kFields) +
                "record [\"Ann\", 42, 3.5, \"1984-01-01\", true]\n"
                "record [\"Bob\", 7, 12.25, \"2009-02-02\", false]\n"
                "record [\"Иван\", 0, 0.0, \"1999-03-03\", null]\n"
                "record [\"\", null, null, null, null]\n"
                "deleted 0\n",
            Dbfread(path));
}

TEST(InteropTest, TablesWrittenHereReadInDbfdump) {
  TempDir dir;
  const auto path = WriteTable(dir);
  // With -r the cells are left-aligned, unlike the plain dump. Each takes the wider of its column
  // and its title plus a space: 21 + 4 + 9 + 9 + 3 = 46 characters a line.
  EXPECT_EQ(std::string(kDumpFields) +
                "Ann                  42  3.50     19840101 T  \n"
                "Bob                  7   12.25    20090202 F  \n"
                "\x88\xa2\xa0\xad                 0   0.00     19990303 ?  \n"
                "                                              \n",
            RunTool(DBFDUMP, {"-h", "-r", path.string()}));
}

TEST(InteropTest, TablesEditedHereReadElsewhere) {
  TempDir dir;
  const auto path = WriteTable(dir);
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path)));
    // The row comes first, then the column, both from 1: this is Ann's age. ReplaceRowCols below
    // takes its row last.
    table.ReplaceColumn(1, 2, L"43");
    table.ReplaceColumn(2, 1, L"Robert");
    table.ReplaceRowCols({L"Пётр", L" 55", L"   99.99", L"20240229", L"T"}, 4);
    // Only marks the record; it stays in the file until Defrag.
    table.DeleteRow(3);
    table.CloseDBF();
  }
  const std::string edited = std::string(kFields) +
                             "record [\"Ann\", 43, 3.5, \"1984-01-01\", true]\n"
                             "record [\"Robert\", 7, 12.25, \"2009-02-02\", false]\n"
                             "record [\"Пётр\", 55, 99.99, \"2024-02-29\", true]\n";
  // The marked record is missing from the list but still counted as deleted.
  EXPECT_EQ(edited + "deleted 1\n", Dbfread(path));
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path)));
    // Drops the marked record for good, so four records become three, in their old order.
    table.Defrag();
    EXPECT_EQ(3, table.RowsCount());
    table.CloseDBF();
  }
  EXPECT_EQ(edited + "deleted 0\n", Dbfread(path));
  // The name on the last line is in code page 866, one byte a letter, so its padding comes out the
  // same as for Latin names.
  EXPECT_EQ(std::string(kDumpFields) +
                "Ann                  43  3.50     19840101 T  \n"
                "Robert               7   12.25    20090202 F  \n"
                "\x8f\xf1\xe2\xe0                 55  99.99    20240229 T  \n",
            RunTool(DBFDUMP, {"-h", "-r", path.string()}));
}

}  // namespace
