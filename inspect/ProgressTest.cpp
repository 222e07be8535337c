// The progress line: nothing in the first second, then at most five times
// a second, removed at the end. The clock is the test's.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "inspect/Progress.h"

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

}  // namespace
