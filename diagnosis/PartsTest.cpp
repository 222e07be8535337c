// Work split into parts: the split, and the run of the parts with the
// failure of the first.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnosis/Parts.h"

namespace {

TEST(PartsTest, PartsAreBigEnoughAndCoverEveryRecord) {
  struct Case {
    int64_t count;
    int64_t record_length;
    unsigned threads;
    size_t parts;
  };
  // Records of 100 bytes to a part: 4 MiB is not a whole number of them.
  const int64_t least = inspect::kLeastPartBytes / 100 + 1;
  // With 4194304 bytes as the least part, least is 41943 + 1 = 41944 records, and one record fewer
  // makes 4194300 bytes, just too few. The fifth case has 83886 records, two short of the 83888
  // that two parts take, so it stays whole. No threads at all still gives one part, and INT64_MAX
  // records would overflow a plain product in FirstOf.
  const Case cases[] = {
      {0, 100, 8, 1},
      {least - 1, 100, 8, 1},
      {2 * least, 100, 8, 2},
      {2 * least - 1, 100, 8, 1},
      {2 * inspect::kLeastPartBytes / 100, 100, 8, 1},
      {100 * least, 100, 8, 8},
      {100 * least, 100, 0, 1},
      {7, inspect::kLeastPartBytes, 8, 7},
      {INT64_MAX, 32767, 8, 8},
  };
  for (const Case& c : cases) {
    const size_t parts = inspect::PartsFor(c.count, c.record_length, c.threads);
    EXPECT_EQ(c.parts, parts) << c.count << " records of " << c.record_length << " on " << c.threads;
    EXPECT_EQ(0, inspect::FirstOf(0, parts, c.count));
    EXPECT_EQ(c.count, inspect::FirstOf(parts, parts, c.count));
    // With the ends fixed at 0 and count, each part must hold the quotient or one item more.
    for (size_t p = 0; p < parts; ++p) {
      const int64_t size = inspect::FirstOf(p + 1, parts, c.count) - inspect::FirstOf(p, parts, c.count);
      EXPECT_LE(c.count / static_cast<int64_t>(parts), size) << c.count << ", part " << p;
      EXPECT_GE(c.count / static_cast<int64_t>(parts) + 1, size) << c.count << ", part " << p;
    }
  }
}

TEST(PartsTest, EveryPartRunsOnceAndTheFirstFailureIsRethrown) {
  // Atomic, since the parts count their runs from several threads.
  std::vector<std::atomic<int>> runs(9);
  try {
    inspect::RunParts(runs.size(), [&](size_t p) {
      ++runs[p];
      // Part 6 may throw before part 3 does, yet part 3's failure must be the one that comes out.
      if (p == 3 || p == 6) throw std::runtime_error("part " + std::to_string(p));
    });
    ADD_FAILURE() << "no failure rethrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("part 3", e.what());
  }
  for (size_t p = 0; p < runs.size(); ++p) EXPECT_EQ(1, runs[p]) << "part " << p;
}

}  // namespace
