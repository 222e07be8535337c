// The list of paths read a piece at a time: whatever pieces the reads
// return, the paths are those of the whole list, and a read that fails
// ends the list after the paths wholly read before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "inspect/PathList.h"

namespace {

// The bytes of a list, given at most piece bytes a read; the read after
// fail_at bytes fails.
class PiecesInput final : public platform::Input {
 public:
  PiecesInput(std::string bytes, size_t piece, size_t fail_at = std::string::npos)
      : bytes_(std::move(bytes)), piece_(piece), fail_at_(fail_at) {}

  std::error_code Read(char* data, size_t count, size_t& read) override {
    if (at_ >= fail_at_) return std::make_error_code(std::errc::io_error);
    read = std::min({count, piece_, bytes_.size() - at_, fail_at_ - at_});
    std::memcpy(data, bytes_.data() + at_, read);
    at_ += read;
    return {};
  }
  bool IsStandardOutput() const override { return false; }

 private:
  const std::string bytes_;
  const size_t piece_;
  const size_t fail_at_;
  size_t at_ = 0;
};

// The paths of list as UTF-8 text, read piece bytes at a time.
std::vector<std::string> PathsOf(const std::string& list, bool null_separated, size_t piece) {
  inspect::PathList paths(std::make_unique<PiecesInput>(list, piece), null_separated);
  std::vector<std::string> texts;
  for (std::filesystem::path path; paths.Next(path);) {
    const std::u8string text = path.u8string();
    texts.emplace_back(text.begin(), text.end());
  }
  return texts;
}

TEST(PathListTest, ThePathsOfTheWholeListWhateverThePieces) {
  const std::string nul(1, '\0');
  struct Case {
    const char* name;
    std::string list;
    bool null_separated;
    std::vector<std::string> paths;
  };
  const std::string long_name(200000, 'n');  // longer than a read's piece
  const Case cases[] = {
      {"lines", "a.dbf\nb c.dbf\n", false, {"a.dbf", "b c.dbf"}},
      {"the last line unended", "a\nb", false, {"a", "b"}},
      {"empty lines left out", "\n\na\n\n\nb\n\n", false, {"a", "b"}},
      {"lines ended as on Windows", "a\r\nb\r\nc\r", false, {"a", "b", "c"}},
      {"a carriage return inside a line kept", "a\rb\n\r\n", false, {"a\rb"}},
      {"only line breaks", "\n\r\n\n", false, {}},
      {"nothing", "", false, {}},
      {"zero bytes", "a\nb" + nul + nul + "c\r" + nul + "d", true, {"a\nb", "c\r", "d"}},
      {"zero bytes only", nul + nul, true, {}},
      {"a name longer than a piece", "a\n" + long_name + "\nb", false, {"a", long_name, "b"}},
  };
  for (const Case& c : cases) {
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1} << 20}) {
      EXPECT_EQ(c.paths, PathsOf(c.list, c.null_separated, piece)) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(PathListTest, AFailedReadEndsTheListAfterThePathsReadWhole) {
  const std::string list = "a\nb\ncd\ne\n";
  struct Case {
    size_t fail_at;  // bytes read before the read that fails
    std::vector<std::string> paths;
  };
  const Case cases[] = {{0, {}}, {1, {}}, {2, {"a"}}, {5, {"a", "b"}}, {6, {"a", "b"}}, {7, {"a", "b", "cd"}}};
  for (const Case& c : cases) {
    for (const size_t piece : {size_t{1}, size_t{4}, size_t{100}}) {
      inspect::PathList paths(std::make_unique<PiecesInput>(list, piece, c.fail_at), false);
      std::vector<std::string> given;
      try {
        for (std::filesystem::path path; paths.Next(path);) given.push_back(path.string());
        ADD_FAILURE() << "the list ended without its read error, after " << c.fail_at;
      } catch (const inspect::ListError& e) {
        EXPECT_EQ(std::make_error_code(std::errc::io_error), e.code()) << c.fail_at;
      }
      EXPECT_EQ(c.paths, given) << "failed after " << c.fail_at << ", pieces of " << piece;
    }
  }
}

// A path at hand is had without a read: the run writes what it holds
// before a read that may wait.
TEST(PathListTest, AtHandWhenThePieceHeldHasAPathOrTheListEnded) {
  inspect::PathList paths(std::make_unique<PiecesInput>("a\n\n\nb\nc", 4), false);
  std::filesystem::path path;
  EXPECT_FALSE(paths.AtHand()) << "nothing read yet";
  ASSERT_TRUE(paths.Next(path));  // reads "a\n\n\n"
  EXPECT_EQ("a", path.string());
  EXPECT_FALSE(paths.AtHand()) << "empty lines are no path";
  ASSERT_TRUE(paths.Next(path));  // reads "b\nc"
  EXPECT_EQ("b", path.string());
  EXPECT_FALSE(paths.AtHand()) << "c may go on in the next piece";
  ASSERT_TRUE(paths.Next(path));
  EXPECT_EQ("c", path.string());
  EXPECT_TRUE(paths.AtHand()) << "the list has ended";
  EXPECT_FALSE(paths.Next(path));
}

}  // namespace
