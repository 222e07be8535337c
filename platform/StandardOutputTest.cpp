// What Output writes out, and when: texts written and given in any mix
// leave in their order, in pieces of about 64 KB that never split one,
// and a given text's memory comes back once written out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/StandardOutput.h"

namespace {

// Keeps each piece it is asked to put; fails from the failing-th on
// (never with 0).
class Recorder final : public platform::Output {
 public:
  explicit Recorder(int failing = 0) : failing_(failing) {}

  std::vector<std::string> Pieces;

 protected:
  std::error_code Put(std::string_view bytes) override {
    Pieces.emplace_back(bytes);
    if (failing_ != 0 && static_cast<int>(Pieces.size()) >= failing_) return std::make_error_code(std::errc::io_error);
    return {};
  }
  std::error_code End() override { return {}; }

 private:
  int failing_;
};

std::string Text(int i) {
  return "report " + std::to_string(i) + std::string(static_cast<size_t>(i % 700), 'x') + "\n";
}

TEST(StandardOutputTest, WrittenAndGivenTextsLeaveInOrderInWholePieces) {
  Recorder out;
  std::string expected;
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    std::string text = Text(i);
    expected += text;
    texts.push_back(text);
    if (i % 3 == 0) {
      ASSERT_TRUE(out.Write(text)) << i;
    } else {
      ASSERT_TRUE(out.Give(text)) << i;
      EXPECT_TRUE(text.empty()) << i;
    }
  }
  ASSERT_TRUE(out.Close());
  std::string written;
  size_t at = 0;  // the text each piece starts with
  for (const std::string& piece : out.Pieces) {
    if (&piece != &out.Pieces.back()) {
      EXPECT_GE(piece.size(), size_t{64} << 10) << "held until 64 KB";
    }
    written += piece;
    std::string whole;
    while (whole.size() < piece.size()) whole += texts.at(at++);
    EXPECT_EQ(whole, piece) << "a piece ends with a whole text";
    EXPECT_LT(piece.size(), (size_t{64} << 10) + 700) << "about 64 KB a piece";
  }
  EXPECT_GT(out.Pieces.size(), 1u);
  EXPECT_EQ(expected, written);
}

TEST(StandardOutputTest, AGivenTextsMemoryComesBackOnceWrittenOut) {
  Recorder out;
  std::string text(40000, 'a');
  const char* first = text.data();
  ASSERT_TRUE(out.Give(text));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(out.Pieces.empty()) << "held";
  text.assign(40000, 'b');
  const char* second = text.data();
  ASSERT_TRUE(out.Give(text));
  ASSERT_EQ(1u, out.Pieces.size()) << "both written out at once";
  EXPECT_EQ(std::string(40000, 'a') + std::string(40000, 'b'), out.Pieces[0]);
  EXPECT_TRUE(text.empty());
  EXPECT_GE(text.capacity(), 40000u);
  EXPECT_TRUE(text.data() == first || text.data() == second) << "the memory of one of them";
}

TEST(StandardOutputTest, AfterAFailureNothingIsTakenOrWritten) {
  Recorder out(1);
  std::string text(70000, 'a');
  EXPECT_FALSE(out.Give(text)) << "written out at once, and failed";
  std::string more = "more";
  EXPECT_FALSE(out.Give(more));
  EXPECT_EQ("more", more) << "a text not taken is left as it was";
  EXPECT_FALSE(out.Write("again"));
  EXPECT_FALSE(out.Close());
  EXPECT_EQ(std::errc::io_error, out.Failure());
  EXPECT_EQ(1u, out.Pieces.size());
}

}  // namespace
