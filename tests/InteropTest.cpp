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
    table.CloseDBF();
  }
  RunTool(DBFADD, {path, "Ann", "42", "3.5"});
  RunTool(DBFADD, {path, "Bob", "7", "12.25"});
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(path)));
  EXPECT_EQ(2, table.RowsCount());
  ExpectColumns(table, {{L"NAME", 'C', 20}, {L"AGE", 'N', 3}, {L"PRICE", 'N', 8}});
  table.CloseDBF();
  // After our close the tool still reads the table.
  EXPECT_EQ(
      "NAME                 AGE    PRICE \nAnn                   42     3.50 \nBob                    7    12.25 \n",
      RunTool(DBFDUMP, {path}));
}

TEST(InteropTest, OpensTablesWrittenByGdal) {
  TempDir dir;
  WriteFile(dir / "p.csv", "name,age,price,born,ok\nAnn,42,3.5,1984/01/01,true\nBob,7,12.25,2009/02/02,false\n");
  // GDAL's DBF writer stores the logical column as N(1).
  WriteFile(dir / "p.csvt", "\"String(20)\",\"Integer(3)\",\"Real(8.2)\",\"Date\",\"Integer(Boolean)\"\n");
  RunTool(OGR2OGR, {"-f", "ESRI Shapefile", (dir / "out").string(), (dir / "p.csv").string()});
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "out" / "p.dbf")));
  EXPECT_EQ(2, table.RowsCount());
  ExpectColumns(table, {{L"name", 'C', 20}, {L"age", 'N', 3}, {L"price", 'N', 8}, {L"born", 'D', 8}, {L"ok", 'N', 1}});
  table.CloseDBF();
}

}  // namespace
