// Tables written by shapelib's dbfcreate and dbfadd, cut at every record
// boundary and inside every record, mended by zentrova-repair and read
// back by shapelib's dbfdump and python3-dbfread: every whole record the
// cut left is there, as it was. And the numbers other writers write, read
// by both as the inspection says they are.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::TempDir;

std::string RunTool(const std::string& tool, const std::vector<std::string>& args) {
  const auto result = testing_support::RunProgram(tool, args);
  EXPECT_EQ(0, result.exit_code) << tool << ": " << result.standard_error;
  return result.standard_output;
}

// The first lines of text: the lines before the first that starts with
// stop, or all of them.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RepairInteropTest, CutShapelibTablesAreMendedAndReadBack) {
  if (std::string(DBFCREATE).empty() || std::string(DBFDUMP).empty() || std::string(DEBIAN_PYTHON).empty()) {
    GTEST_SKIP() << "shapelib or python3-dbfread is not installed";
  }
  TempDir dir;
  const fs::path full = dir / "full.dbf";
  RunTool(DBFCREATE, {full.string(), "-s", "NAME", "10", "-n", "AGE", "3", "0", "-n", "PRICE", "8", "2"});
  const char* names[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
  for (const char* name : names) RunTool(DBFADD, {full.string(), name, "42", "1.5"});
  const Bytes written = testing_support::ReadFile(full);
  const size_t header = 32 * 3 + 33;
  const size_t record = 1 + 10 + 3 + 8;
  ASSERT_EQ(header + 5 * record + 1, written.size());
  // dbfdump's lines: the column titles, then one per record; dbfread's:
  // the fields, the records, the count of deleted ones.
  const std::vector<std::string> dump = Lines(RunTool(DBFDUMP, {full.string()}));
  const std::vector<std::string> read = Lines(RunTool(DEBIAN_PYTHON, {DBFREAD_SCRIPT, full.string()}));
  ASSERT_EQ(1u + 5, dump.size());
  ASSERT_EQ(3u + 5 + 1, read.size());

  for (size_t length = header; length < written.size() - 1; ++length) {
    const size_t whole = (length - header) / record;
    const std::string name = "cut to " + std::to_string(length) + " bytes";
    const fs::path cut = dir / "cut.dbf";
    const fs::path mended = dir / "mended.dbf";
    testing_support::WriteFile(cut, written.substr(0, length));
    fs::remove(mended);
    fs::remove(dir / "mended.dbf.cut");
    const auto result = testing_support::RunProgram(ZENTROVA_REPAIR_EXE, {"--output", mended.string(), cut.string()});
    ASSERT_EQ(1, result.exit_code) << name << ": " << result.standard_output;

    std::vector<std::string> expected_dump(dump.begin(), dump.begin() + static_cast<std::ptrdiff_t>(1 + whole));
    EXPECT_EQ(expected_dump, Lines(RunTool(DBFDUMP, {mended.string()}))) << name;
    std::vector<std::string> expected_read(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(3 + whole));
    expected_read.push_back(read.back());
    EXPECT_EQ(expected_read, Lines(RunTool(DEBIAN_PYTHON, {DBFREAD_SCRIPT, mended.string()}))) << name;
    const Bytes cut_off = written.substr(header + whole * record, length - header - whole * record);
    EXPECT_EQ(cut_off, fs::exists(dir / "mended.dbf.cut") ? testing_support::ReadFile(dir / "mended.dbf.cut") : "")
        << name;
  }
}

TEST(RepairInteropTest, WritersNumbersAreReadAsTheInspectionSays) {
  if (std::string(DBFDUMP).empty() || std::string(DEBIAN_PYTHON).empty()) {
    GTEST_SKIP() << "shapelib or python3-dbfread is not installed";
  }
  // Exponent notation, which both read; zero bytes after the numbers,
  // on which dbfread fails until --nul-padding makes them blanks.
  TempDir dir;
  const fs::path exponent = dir / "exponent.dbf";
  testing_support::WriteFile(exponent, testing_support::BuildTable({{{"AREA", 'N', 20, 11}, {"RATIO", 'F', 12, 6}},
                                                                    {"   3.30470010332e+005"
                                                                     "1.111049E-01",
                                                                     " 1.42948681360561E+03      0.5000"}}));
  const std::vector<std::string> read = Lines(RunTool(DEBIAN_PYTHON, {DBFREAD_SCRIPT, exponent.string()}));
  ASSERT_EQ(5u, read.size());
  EXPECT_EQ("record [330470.010332, 0.1111049]", read[2]);
  EXPECT_EQ("record [1429.48681360561, 0.5]", read[3]);
  EXPECT_EQ(3u, Lines(RunTool(DBFDUMP, {exponent.string()})).size());

  const fs::path padded = dir / "padded.dbf";
  testing_support::WriteFile(padded, testing_support::BuildTable({{{"ID", 'N', 8}, {"SUM", 'N', 16, 3}},
                                                                  {Bytes(" 12\0\0\0\0\0\0"
                                                                         "72527513755.000\0",
                                                                         25),
                                                                   "        7           1.500"}}));
  EXPECT_NE(0, testing_support::RunProgram(DEBIAN_PYTHON, {DBFREAD_SCRIPT, padded.string()}).exit_code);
  const fs::path mended = dir / "mended.dbf";
  const auto result =
      testing_support::RunProgram(ZENTROVA_REPAIR_EXE, {"--nul-padding", "--output", mended.string(), padded.string()});
  ASSERT_EQ(1, result.exit_code) << result.standard_output;
  const std::vector<std::string> after = Lines(RunTool(DEBIAN_PYTHON, {DBFREAD_SCRIPT, mended.string()}));
  ASSERT_EQ(5u, after.size());
  EXPECT_EQ("record [12, 72527513755.0]", after[2]);
  EXPECT_EQ("record [7, 1.5]", after[3]);
  EXPECT_EQ(Lines(RunTool(DBFDUMP, {padded.string()})), Lines(RunTool(DBFDUMP, {mended.string()})));
}

}  // namespace
