// Tables written by shapelib's dbfcreate and dbfadd, run as black boxes:
// sound as written, and the records a cut leaves are counted from the
// file, not from the header.

#include <gtest/gtest.h>

#include <filesystem>

#include "inspect/Findings.h"
#include "inspect/Inspect.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

void RunTool(const char* tool, const std::vector<std::string>& args) {
  const auto result = testing_support::RunProgram(tool, args);
  ASSERT_EQ(0, result.exit_code) << tool << ": " << result.standard_error;
}

TEST(InspectInteropTest, TablesWrittenByShapelib) {
  if (std::string(DBFCREATE).empty() || std::string(DBFADD).empty()) GTEST_SKIP() << "shapelib is not installed";
  TempDir dir;
  const fs::path path = dir / "people.dbf";
  RunTool(DBFCREATE, {path.string(), "-s", "NAME", "10", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2"});
  for (const char* name : {"Ann", "Bob", "Cid"}) RunTool(DBFADD, {path.string(), name, "42", "1.5"});
  const int64_t record_length = 1 + 10 + 3 + 8;

  struct Case {
    const char* name;
    int64_t cut;  // bytes taken from the end of the file
    int64_t held, stray;
    int status;
  };
  const Case cases[] = {
      {"as written", 0, 3, 0, 0},
      {"without its end marker", 1, 3, 0, 1},
      {"cut inside the last record", 6, 2, record_length + 1 - 6, 1},
  };
  const testing_support::Bytes written = testing_support::ReadFile(path);
  for (const Case& c : cases) {
    testing_support::WriteFile(path, written.substr(0, written.size() - static_cast<size_t>(c.cut)));
    const inspect::TableReport r = inspect::InspectTable(path);
    EXPECT_EQ(c.status, inspect::Status(r)) << c.name;
    EXPECT_EQ(3, r.RecordCount) << c.name;
    EXPECT_EQ(c.held, r.RecordsHeld) << c.name;
    EXPECT_EQ(c.stray, r.StrayBytes) << c.name;
    EXPECT_EQ(record_length, r.RecordLength) << c.name;
    EXPECT_EQ(32 * 3 + 33, r.HeaderLength) << c.name;
    ASSERT_EQ(3u, r.Columns.size()) << c.name;
    EXPECT_EQ(L"PRICE", r.Columns[2].Name) << c.name;
    EXPECT_EQ('N', r.Columns[2].Type) << c.name;
    EXPECT_EQ(8, r.Columns[2].Width) << c.name;
    EXPECT_EQ(2, r.Columns[2].Decimals) << c.name;
    EXPECT_EQ(1 + 10 + 3, r.Columns[2].Offset) << c.name;
  }
}

}  // namespace
