// Reports that cannot be written: standard output on a device that is
// always full, closed, or a file on a small file system that fills up.
// Each run ends with one line on standard error and status 74. Linux only.

#include <gtest/gtest.h>

#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"
#include "tests/inspect/InspectRunPosix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::ChildSetup;
using testing_support::TempDir;

// Here an empty standard_output has the output captured in the result, "-" starts the program with
// standard output closed, and any other value is the path the output goes to.
ChildResult Inspect(const std::vector<std::string>& args, const std::string& standard_output) {
  ChildSetup setup;
  setup.standard_output = standard_output;
  return testing_support::RunChild(ZENTROVA_INSPECT_EXE, args, setup);
}

TEST(InspectOutputTest, OutputThatCannotBeWritten) {
  TempDir dir;
  const std::string table = (dir / "t.dbf").string();
  testing_support::WriteFile(table, testing_support::InspectCases().front().bytes);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
    // The part of the line on standard error that follows "cannot write "; the loop adds the rest.
    std::string message;
  };
  // Every write to /dev/full fails for lack of space, and one to a closed descriptor fails as a
  // bad descriptor. The help and the version are not reports, so their message names standard
  // output instead.
  const Case cases[] = {
      {"a full device", {table}, "/dev/full", "the report: No space left on device"},
      {"a full device, JSON", {"--json", table}, "/dev/full", "the report: No space left on device"},
      {"a full device, the help", {"--help"}, "/dev/full", "to standard output: No space left on device"},
      {"closed", {table}, "-", "the report: Bad file descriptor"},
      {"closed, the version", {"--version"}, "-", "to standard output: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    const ChildResult result = Inspect(c.args, c.output);
    EXPECT_EQ(74, result.exit_code) << c.name;
    EXPECT_EQ("zentrova-inspect: cannot write " + c.message + "\n", result.standard_error) << c.name;
  }
  // Nothing to write is no failure.
  const ChildResult quiet = Inspect({"--quiet", table}, "/dev/full");
  // The table is sound, so --quiet leaves its report out and the full device is never written to.
  EXPECT_EQ(0, quiet.exit_code) << quiet.standard_error;
}

TEST(InspectOutputTest, AFileSystemThatFillsUp) {
  TempDir tables;
  for (int i = 0; i < 300; ++i) {
    testing_support::WriteFile(tables / ("t" + std::to_string(1000 + i) + ".dbf"),
                               testing_support::InspectCases().front().bytes);
  }
  // The same run with its output captured gives the text that the cut-off file is compared with.
  const ChildResult whole = Inspect({"--json", tables.path().string()}, "");
  ASSERT_EQ(0, whole.exit_code) << whole.standard_error;
  // 64 << 10 is 65,536 bytes, the size of the file system mounted below. Reports that fitted into
  // it would never fill it, and the run would end with status 0.
  ASSERT_GT(whole.standard_output.size(), size_t{64} << 10);

  TempDir mount;
  // The body gathers what went wrong as text and returns it, so an empty string means that every
  // check held. WithTmpfs can also answer with a text that starts with "skip: ", which has to be
  // looked at before the comparison with the empty string.
  const std::string result = testing_support::WithTmpfs(mount.path().string(), 0, "size=64k", [&] {
    const std::string out = (mount / "reports.jsonl").string();
    const ChildResult full = Inspect({"--json", tables.path().string()}, out);
    std::string failures;
    if (full.exit_code != 74) failures += "exit status " + std::to_string(full.exit_code) + "; ";
    if (full.standard_error != "zentrova-inspect: cannot write the report: No space left on device\n") {
      failures += "standard error: " + full.standard_error + "; ";
    }
    // What did reach the file is the start of the reports.
    const std::string written = testing_support::ReadFile(out);
    // An empty file would pass as the start of anything, so it is ruled out on its own.
    if (written.empty() || whole.standard_output.compare(0, written.size(), written) != 0) {
      failures += "the file holds something else than the start of the reports; ";
    }
    return failures;
  });
  if (result.starts_with("skip: ")) GTEST_SKIP() << result;
  EXPECT_EQ("", result);
}

}  // namespace
