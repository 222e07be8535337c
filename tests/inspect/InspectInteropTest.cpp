// Tables written by shapelib's dbfcreate and dbfadd and by GDAL's ogr2ogr,
// run as black boxes: sound as written and without their end marker, and
// the records a cut leaves are counted from the file, not from the header.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Void because the ASSERT macros return from the function they stand in. A tool that fails thus
// ends only this helper: the calling test is marked failed but goes on, and the message carries
// what the tool wrote to standard error.
void RunTool(const char* tool, const std::vector<std::string>& args) {
  const auto result = testing_support::RunProgram(tool, args);
  ASSERT_EQ(0, result.exit_code) << tool << ": " << result.standard_error;
}

TEST(InspectInteropTest, TablesWrittenByShapelib) {
  // Without the path of either tool the test is skipped rather than failed, since there would be
  // no table to look at.
  if (std::string(DBFCREATE).empty() || std::string(DBFADD).empty()) GTEST_SKIP() << "shapelib is not installed";
  TempDir dir;
  const fs::path path = dir / "people.dbf";
  RunTool(DBFCREATE, {path.string(), "-s", "NAME", "10", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2"});
  for (const char* name : {"Ann", "Bob", "Cid"}) RunTool(DBFADD, {path.string(), name, "42", "1.5"});
  // One byte for the deletion mark, then the three widths: 22 bytes a record.
  const int64_t record_length = 1 + 10 + 3 + 8;

  struct Case {
    const char* name;
    int64_t cut;  // bytes taken from the end of the file
    // Whole records still in the file, and the bytes after them that no longer make up a whole
    // one.
    int64_t held, stray;
    int status;
  };
  // Cutting 1 byte takes just the end marker, so all three records stay. Cutting 6 takes the
  // marker and 5 bytes of the third record: two records are held and 22 + 1 - 6 = 17 bytes are
  // stray, which raises the status to 1.
  const Case cases[] = {
      {"as written", 0, 3, 0, 0},
      {"without its end marker", 1, 3, 0, 0},
      {"cut inside the last record", 6, 2, record_length + 1 - 6, 1},
  };
  const testing_support::Bytes written = testing_support::ReadFile(path);
  for (const Case& c : cases) {
    // Each case cuts the bytes read before the loop, not what the last case left in the file, so
    // the cuts do not add up.
    testing_support::WriteFile(path, written.substr(0, written.size() - static_cast<size_t>(c.cut)));
    const inspect::TableReport r = inspect::InspectTable(path);
    EXPECT_EQ(c.status, inspect::Status(r)) << c.name;
    // This is the header's count, which no cut at the end of the file changes: it stays 3 even
    // where only two records are held.
    EXPECT_EQ(3, r.RecordCount) << c.name;
    EXPECT_EQ(c.held, r.RecordsHeld) << c.name;
    EXPECT_EQ(c.stray, r.StrayBytes) << c.name;
    EXPECT_EQ(record_length, r.RecordLength) << c.name;
    // 32 bytes of file header, 32 for each of the three columns and 1 for the terminator: 129.
    EXPECT_EQ(32 * 3 + 33, r.HeaderLength) << c.name;
    ASSERT_EQ(3u, r.Columns.size()) << c.name;
    EXPECT_EQ(L"PRICE", r.Columns[2].Name) << c.name;
    EXPECT_EQ('N', r.Columns[2].Type) << c.name;
    EXPECT_EQ(8, r.Columns[2].Width) << c.name;
    EXPECT_EQ(2, r.Columns[2].Decimals) << c.name;
    EXPECT_EQ(1 + 10 + 3, r.Columns[2].Offset) << c.name;
  }
}

// A folder of tables as these writers write them, empty cells among them,
// and the same tables without their end marker: nothing to act on.
TEST(InspectInteropTest, AFolderOfSoundTablesHasNoProblem) {
  if (std::string(DBFCREATE).empty() || std::string(DBFADD).empty() || std::string(OGR2OGR).empty()) {
    GTEST_SKIP() << "shapelib or GDAL is not installed";
  }
  TempDir dir;
  const fs::path shapelib = dir / "tables" / "shapelib.dbf";
  fs::create_directories(shapelib.parent_path());
  RunTool(DBFCREATE, {shapelib.string(), "-s", "NAME", "10", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2"});
  RunTool(DBFADD, {shapelib.string(), "Ann", "42", "1.5"});
  // A record whose cells are all empty, the two numeric ones included, must raise no warning.
  RunTool(DBFADD, {shapelib.string(), "", "", ""});
  RunTool(DBFADD, {shapelib.string(), "Bob", "-7", "12345.67"});

  const fs::path csv = dir / "people.csv";
  // The bytes C3 84 are a capital A with diaeresis in UTF-8, so one name is not plain ASCII. The
  // last row leaves every cell but the name empty.
  testing_support::WriteFile(csv,
                             "name,age,price,born\nAnn,42,1.5,2001-02-03\n\xC3\x84nne,-7,22.25,1999-12-31\nCid,,,\n");
  const fs::path gdal = dir / "tables" / "gdal.dbf";
  // Type detection makes GDAL write numeric and date columns; without it every CSV column would
  // arrive as text.
  RunTool(OGR2OGR, {"-f", "ESRI Shapefile", gdal.string(), csv.string(), "-oo", "AUTODETECT_TYPE=YES"});

  for (const fs::path& table : {shapelib, gdal}) {
    const testing_support::Bytes written = testing_support::ReadFile(table);
    // Makes sure that the one byte cut off below is the marker and not part of a record.
    ASSERT_EQ('\x1A', written.back()) << table;
    fs::path cut = table;
    cut.replace_filename(table.stem().string() + "-unmarked.dbf");
    testing_support::WriteFile(cut, written.substr(0, written.size() - 1));
  }

  const auto text = testing_support::RunProgram(ZENTROVA_INSPECT_EXE, {(dir / "tables").string()});
  EXPECT_EQ(0, text.exit_code) << text.standard_output;
  std::istringstream lines(text.standard_output);
  int notes = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.starts_with("!")) << line;
    // Adds 1 for each line that starts with the note. Only the two unmarked copies may bring it,
    // hence 2 below.
    notes += line.starts_with("- end marker: missing");
  }
  EXPECT_EQ(2, notes) << text.standard_output;
  EXPECT_NE(text.standard_output.find("  cells: checked"), std::string::npos);

  const auto json = testing_support::RunProgram(ZENTROVA_INSPECT_EXE, {"--json", (dir / "tables").string()});
  EXPECT_EQ(0, json.exit_code);
  std::istringstream reports(json.standard_output);
  int tables = 0;
  for (std::string line; std::getline(reports, line); ++tables) {
    const nlohmann::json report = nlohmann::json::parse(line);
    EXPECT_EQ(0, report["status"]) << line;
    EXPECT_TRUE(report["warnings"].empty()) << line;
    EXPECT_TRUE(report["cells"]["checked"]) << line;
  }
  // Two writers, each with the table as written and its unmarked copy.
  EXPECT_EQ(4, tables);
}

}  // namespace
