// The progress line: nothing in the first second, then at most five times
// a second, removed at the end, and never in the way of a report on the
// same terminal. The clock is the test's.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "inspect/Batch.h"
#include "inspect/Progress.h"
#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"

namespace {

using Clock = inspect::Progress::Clock;
using std::chrono::milliseconds;

// What was written to file since the start.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  // Writing after reading needs a seek in between.
  std::fseek(file, 0, SEEK_END);
  return text;
}

TEST(ProgressTest, ShownAfterASecondAtMostFiveTimesASecond) {
  const Clock::time_point start{};
  struct Step {
    int at_ms;
    size_t done, problems;
    std::string shows;  // what this step adds
  };
  const Step steps[] = {
      {0, 0, 0, ""},
      {999, 500, 1, ""},
      {1000, 1000, 2, "\r1000 of 4000 tables, 1000 tables/s, 2 with problems\x1b[K"},
      {1100, 1200, 2, ""},
      {1199, 1300, 3, ""},
      {1200, 1440, 3, "\r1440 of 4000 tables, 1200 tables/s, 3 with problems\x1b[K"},
      {4000, 4000, 9, "\r4000 of 4000 tables, 1000 tables/s, 9 with problems\x1b[K"},
  };
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  inspect::Progress progress(file, start);
  std::string expected;
  for (const Step& s : steps) {
    progress.Update(s.done, 4000, s.problems, start + milliseconds(s.at_ms));
    expected += s.shows;
    EXPECT_EQ(expected, Written(file)) << s.at_ms << " ms";
  }
  progress.Clear();
  EXPECT_EQ(expected + "\r\x1b[K", Written(file));
  std::fclose(file);
}

// Tables taken from a list as the run goes have no count beforehand.
TEST(ProgressTest, WithoutACountTheTablesDone) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  const Clock::time_point start{};
  inspect::Progress progress(file, start);
  progress.Update(3000, std::nullopt, 4, start + milliseconds(1500));
  EXPECT_EQ("\r3000 tables, 2000 tables/s, 4 with problems\x1b[K", Written(file));
  std::fclose(file);
}

TEST(ProgressTest, NothingWithoutATerminalOrInAShortRun) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  const Clock::time_point start{};
  inspect::Progress silent(nullptr, start);
  silent.Update(10, 10, 0, start + milliseconds(5000));
  silent.Clear();
  inspect::Progress brief(file, start);
  brief.Update(10, 10, 0, start + milliseconds(900));
  brief.Clear();
  EXPECT_EQ("", Written(file));
  std::fclose(file);
}

// Standard output on the terminal the progress line is drawn on.
class TerminalOutput final : public platform::Output {
 public:
  explicit TerminalOutput(std::FILE* terminal) : terminal_(terminal) {}

 protected:
  std::error_code Put(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), terminal_);
    return {};
  }
  std::error_code End() override { return {}; }

 private:
  std::FILE* terminal_;
};

// Reports and the line on one terminal: each report starts on a line of
// its own, and the line is drawn only once every report before it is out.
// More reports than standard output holds back make it write some while
// the line is shown.
TEST(ProgressTest, TheLineKeepsOutOfTheReportsOnTheSameTerminal) {
  testing_support::TempDir dir;
  const std::filesystem::path table = dir / "t.dbf";
  testing_support::WriteFile(table, testing_support::InspectCases().front().bytes);
  const size_t count = 2000;
  inspect::TableList tables(std::vector<inspect::Found>(count, inspect::Found{table.native(), {}, true}));
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(nullptr, terminal);
  TerminalOutput out(terminal);
  // A run that started long ago shows its line at once.
  inspect::Progress progress(terminal, Clock::now() - std::chrono::hours(1));
  progress.ShareTerminalWith(out);
  inspect::RunBatch(tables, {.Json = false, .Quiet = false, .Jobs = 1}, out, progress);
  ASSERT_TRUE(out.Close());
  const std::string shown = Written(terminal);
  std::fclose(terminal);

  const std::string line_end = "with problems\x1b[K";
  const size_t first = shown.find(line_end);
  ASSERT_NE(std::string::npos, first) << "the line was shown";
  for (size_t at = first; at != std::string::npos; at = shown.find(line_end, at + 1)) {
    const size_t after = at + line_end.size();
    EXPECT_EQ('\r', shown[after]) << "the line is cleared or drawn again before the next report: "
                                  << shown.substr(after, 40);
  }
  // The report's path line: a backslash is shown doubled.
  std::string report;
  for (const char c : table.string()) report += c == '\\' ? std::string(2, c) : std::string(1, c);
  report += "\n  zentrova: 1\n";
  size_t reports = 0;
  for (size_t at = shown.find(report); at != std::string::npos; at = shown.find(report, at + 1)) {
    EXPECT_TRUE(at == 0 || shown[at - 1] == '\n' || shown.substr(at - 4, 4) == "\r\x1b[K") << at;
    ++reports;
  }
  EXPECT_EQ(count, reports);
}

}  // namespace
