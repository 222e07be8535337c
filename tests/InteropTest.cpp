// Tables exchanged with Debian's independent DBF tools, run as black
// boxes: shapelib's dbfcreate, dbfadd and dbfdump, GDAL's ogr2ogr and
// python3-dbfread.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KVDBF.h"
#include "RunProgram.h"
#include "TestSupport.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// Runs a tool and expects it to succeed; returns its standard output.
std::string RunTool(const char* tool, const std::vector<std::string>& args) {
  EXPECT_TRUE(std::filesystem::exists(tool)) << tool << " is missing: scripts/install-deps.sh installs it";
  const auto result = RunProgram(tool, args);
  EXPECT_EQ(0, result.exit_code) << tool << ": " << result.standard_error;
  return result.standard_output;
}

struct ColumnExpect {
  const wchar_t* name;  // zero padded to 11 characters
  char type;
  int width;
};

using Cells = std::vector<std::wstring>;

// The record's cells through GetRowCols, and each through GetColumn.
Cells RowCells(KVDBF& table, int32_t row, bool oem) {
  Cells cells;
  EXPECT_TRUE(table.GetRowCols(cells, row, oem)) << row;
  for (size_t c = 0; c < cells.size(); ++c) {
    EXPECT_EQ(cells[c], table.GetColumn(row, static_cast<int32_t>(c + 1), oem)) << row << " " << c + 1;
  }
  return cells;
}

std::wstring Padded(std::wstring text, size_t width) {
  text.resize(width, L' ');
  return text;
}

void ExpectColumns(KVDBF& table, const std::vector<ColumnExpect>& columns) {
  ASSERT_EQ(columns.size(), table.ColumnsCount());
  for (size_t i = 0; i < columns.size(); ++i) {
    const auto c = static_cast<uint8_t>(i + 1);
    std::wstring name = columns[i].name;
    name.resize(11, L'\0');
    EXPECT_EQ(name, table.GetColName(c)) << i;
    EXPECT_EQ(columns[i].type, table.GetColType(c)) << i;
    EXPECT_EQ(columns[i].width - 1, table.GetColSize(c)) << i;
  }
}

TEST(InteropTest, OpensTablesWrittenByShapelib) {
  TempDir dir;
  const std::string path = (dir / "s.dbf").string();
  RunTool(DBFCREATE, {path, "-s", "NAME", "20", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2"});
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path)));
    EXPECT_EQ(0, table.RowsCount());
    ExpectColumns(table, {{L"NAME", 'C', 20}, {L"AGE", 'N', 3}, {L"PRICE", 'N', 8}});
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
  EXPECT_EQ((Cells{Padded(L"Ann", 20), L" 42", L"    3.50"}), RowCells(table, 1, false));
  EXPECT_EQ((Cells{Padded(L"Bob", 20), L"  7", L"   12.25"}), RowCells(table, 2, false));
  EXPECT_EQ((Cells{Padded(L"Иван", 20), L"  0", L"    0.00"}), RowCells(table, 3, true));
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
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "out" / "p.dbf")));
  EXPECT_EQ(3, table.RowsCount());
  ExpectColumns(table, {{L"name", 'C', 20}, {L"age", 'N', 3}, {L"price", 'N', 8}, {L"born", 'D', 8}, {L"ok", 'N', 1}});
  EXPECT_EQ((Cells{Padded(L"Ann", 20), L" 42", L"    3.50", L"19840101", L"1"}), RowCells(table, 1, true));
  EXPECT_EQ((Cells{Padded(L"Bob", 20), L"  7", L"   12.25", L"20090202", L"0"}), RowCells(table, 2, true));
  EXPECT_EQ((Cells{Padded(L"Иван", 20), L"  0", L"    0.00", L"19990303", L"1"}), RowCells(table, 3, true));
  table.CloseDBF();
}

}  // namespace
