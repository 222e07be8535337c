// Standard output on Linux written with writev: more pieces in one write
// than the system takes at once, into a file put in standard output's
// place for the test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/StandardOutput.h"
#include "testing/TestSupport.h"

namespace {

TEST(PosixStandardOutputTest, MorePiecesThanOneWriteTakes) {
  testing_support::TempDir dir;
  const std::string path = (dir / "out").string();
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(STDOUT_FILENO, ::dup2(file, STDOUT_FILENO));
  ::close(file);

  // Short texts, some empty, all given before one write: several times
  // IOV_MAX pieces.
  std::string expected;
  bool written = true;
  {
    const std::unique_ptr<platform::Output> out = platform::StandardOutput();
    for (int i = 0; i < 3 * IOV_MAX + 7; ++i) {
      std::string text = i % 5 == 0 ? std::string() : std::to_string(i) + ",";
      expected += text;
      written = written && (i % 2 == 0 ? out->Give(text) : out->Write(text));
    }
    written = written && out->Close();
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_TRUE(written);
  EXPECT_LT(expected.size(), size_t{64} << 10) << "one write at the close";
  EXPECT_EQ(expected, testing_support::ReadFile(path));
}

}  // namespace
