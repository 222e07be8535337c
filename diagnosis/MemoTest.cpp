// Finding a table's memo file beside it and reading which blocks it holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnosis/Memo.h"
#include "platform/Env.h"
#include "platform/Process.h"
#include "testing/FaultInjection.h"
#include "testing/TestSupport.h"

namespace {

using inspect::MemoFile;
using inspect::MemoFormat;
using inspect::MemoState;
using testing_support::Bytes;
using testing_support::TempDir;

// A .dbt: the next free block little-endian at 0, blocks of 512 bytes.
Bytes Dbt(uint32_t next_free, size_t blocks) {
  // The count takes in the header, which fills block 0, so Dbt(4, 4) has room for text in blocks 1
  // to 3. The next free block is set apart from the length, which lets a case describe a file that
  // was cut short. The zero fill also leaves no block size declared at 20.
  Bytes bytes(512 * blocks, '\0');
  testing_support::PutFixed32(bytes, 0, static_cast<int32_t>(next_free));
  return bytes;
}

// A .fpt: the next free block big-endian at 0, the block size big-endian
// at 6.
Bytes Fpt(uint32_t next_free, uint16_t block_size, size_t length) {
  // The length must be at least 8, since bytes 0 to 7 are written whatever it is.
  Bytes bytes(length, '\0');
  // The shifts run 24, 16, 8, 0 and the cast keeps the low byte, so 0x01020304 is stored as 01 02
  // 03 04.
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(next_free >> (24 - 8 * i));
  bytes[6] = static_cast<char>(block_size >> 8);
  bytes[7] = static_cast<char>(block_size);
  return bytes;
}

TEST(MemoTest, TheVersionDecidesTheFormat) {
  const struct {
    uint8_t version;
    MemoFormat format;
  } cases[] = {{0x83, MemoFormat::kDbase}, {0x8B, MemoFormat::kDbaseIv}, {0xF5, MemoFormat::kFoxPro},
               {0x03, MemoFormat::kNone},  {0x04, MemoFormat::kNone},    {0x30, MemoFormat::kNone}};
  // The version is widened to int because a uint8_t would be printed as a character.
  for (const auto& c : cases) EXPECT_EQ(c.format, inspect::MemoFormatOf(c.version)) << int{c.version};
}

// Asks the file system itself rather than the platform: a file written as "probe" is looked up as
// "PROBE" in the same kind of temporary directory the cases use.
bool FileSystemIgnoresCase() {
  TempDir dir;
  testing_support::WriteFile(dir / "probe", "");
  return std::filesystem::exists(dir / "PROBE");
}

// Where case is ignored, FindMemo reports the name it tried, not the one on disk: for t.dbf beside
// t.DBT it finds t.dbt at its first try. Lowering both sides lets such names compare equal.
std::wstring Folded(std::wstring name) {
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return name;
}

TEST(MemoTest, TheMemoFileBesideTheTable) {
  struct Case {
    const char* name;
    std::string table;               // the table's name
    std::vector<std::string> files;  // the files beside it
    MemoFormat format;
    std::string found;  // the file found; "" for none
    // Where the file system ignores letter case, the memo file found has the
    // first name tried, and a base name in another case is the same name.
    bool found_where_case_is_ignored = false;
  };
  // For t.DbF the upper-case D and F give mask 5, so .DbT is tried first, then mask 0, .dbt, and
  // .DBT with mask 7 last; hence t.dbt wins there. The literal with \xFF before f is split because
  // f is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"a .dbt", "t.dbf", {"t.dbt"}, MemoFormat::kDbase, "t.dbt"},
      {"no memo file", "t.dbf", {"u.dbt", "t.fpt"}, MemoFormat::kDbase, ""},
      {"a .DBT beside a .dbf", "t.dbf", {"t.DBT"}, MemoFormat::kDbase, "t.DBT"},
      {"a .Dbt", "t.DBF", {"t.Dbt"}, MemoFormat::kDbase, "t.Dbt"},
      {"the table's letter case first", "t.DBF", {"t.dbt", "t.DBT"}, MemoFormat::kDbase, "t.DBT"},
      {"lower case next", "t.DbF", {"t.DBT", "t.dbt"}, MemoFormat::kDbase, "t.dbt"},
      {"a .fpt", "t.dbf", {"t.fpt", "t.dbt"}, MemoFormat::kFoxPro, "t.fpt"},
      {"a .FPT", "T.DBF", {"T.FPT"}, MemoFormat::kFoxPro, "T.FPT"},
      {"a base name in another case", "People.dbf", {"PEOPLE.dbt"}, MemoFormat::kDbase, "", true},
      {"names that are not UTF-8",
       "\xFFt.d\xFF"
       "f",
       {"\xFFt.dbt"},
       MemoFormat::kDbase,
       "\xFFt.dbt"},
      {"a table without an extension", "t", {"t.dbt"}, MemoFormat::kDbase, "t.dbt"},
      {"no memo format", "t.dbf", {"t.dbt"}, MemoFormat::kNone, ""},
  };
  const bool ignores_case = FileSystemIgnoresCase();
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& file : c.files) {
      if (file.back() == '/') {
        std::filesystem::create_directory(dir / file.substr(0, file.size() - 1));
      } else {
        testing_support::WriteFile(dir / file, Dbt(1, 1));
      }
    }
    // The table itself is never created: FindMemo works from its name alone.
    const MemoFile memo = inspect::FindMemo(dir / c.table, c.format);
    const bool found = !c.found.empty() || (ignores_case && c.found_where_case_is_ignored);
    if (!found) {
      EXPECT_EQ(MemoState::kMissing, memo.State) << c.name;
      continue;
    }
    EXPECT_EQ(MemoState::kFound, memo.State) << c.name;
    // An empty found reaches this line only where case is ignored; the file written is then the
    // one expected, PEOPLE.dbt for People.dbf.
    const std::wstring expected = platform::FileName(dir / (c.found.empty() ? c.files.front() : c.found));
    EXPECT_EQ(ignores_case ? Folded(expected) : expected, ignores_case ? Folded(memo.Path) : memo.Path) << c.name;
  }
}

TEST(MemoTest, HeadersAndTheBlocksInside) {
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
    MemoFormat format;
    uint32_t next_free;
    uint32_t block_size;
    uint64_t first;
    uint64_t end;
  };
  // The first block is 512 divided by the block size, rounded up: 8 for 64-byte blocks, 1 for
  // 1000-byte ones. The end is the smaller of the next free block and the blocks that start in the
  // file, but never below the first. The .fpt cut short has 641 bytes, so 11 blocks start in it
  // and the end is 11, not 20. An empty .dbt gives 0 there, raised to 1, which leaves an empty
  // range. Block size 0 yields 0 and 0 without dividing.
  const Case cases[] = {
      {"a .dbt of four blocks", "t.dbt", Dbt(4, 4), MemoFormat::kDbase, 4, 512, 1, 4},
      {"a .dbt cut after two blocks", "t.dbt", Dbt(4, 2), MemoFormat::kDbase, 4, 512, 1, 2},
      {"a .dbt cut inside its third block", "t.dbt", Dbt(9, 2) + Bytes(10, 'x'), MemoFormat::kDbase, 9, 512, 1, 3},
      {"a .dbt longer than its next free block", "t.dbt", Dbt(2, 5), MemoFormat::kDbase, 2, 512, 1, 2},
      {"a .dbt of its header alone", "t.dbt", Dbt(1, 1), MemoFormat::kDbase, 1, 512, 1, 1},
      {"a .dbt shorter than its header", "t.dbt", Bytes("\x05\0", 2), MemoFormat::kDbase, 5, 512, 1, 1},
      {"an empty .dbt", "t.dbt", Bytes(), MemoFormat::kDbase, 0, 512, 1, 1},
      {"a .fpt of 64-byte blocks", "t.fpt", Fpt(20, 64, size_t{64} * 20), MemoFormat::kFoxPro, 20, 64, 8, 20},
      {"a .fpt cut short", "t.fpt", Fpt(20, 64, size_t{64} * 10 + 1), MemoFormat::kFoxPro, 20, 64, 8, 11},
      {"a .fpt of 1000-byte blocks", "t.fpt", Fpt(3, 1000, 3000), MemoFormat::kFoxPro, 3, 1000, 1, 3},
      {"a .fpt of block size 0", "t.fpt", Fpt(20, 0, 2000), MemoFormat::kFoxPro, 20, 0, 0, 0},
      {"a .fpt whose next free block is 0x01020304", "t.fpt", Fpt(0x01020304, 512, 4096), MemoFormat::kFoxPro,
       0x01020304, 512, 1, 8},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing_support::WriteFile(dir / c.file, c.bytes);
    const MemoFile memo = inspect::FindMemo(dir / "t.dbf", c.format);
    // Fatal, unlike the checks below: without a header read, the numbers would mean nothing.
    ASSERT_EQ(MemoState::kFound, memo.State) << c.name;
    EXPECT_EQ(c.bytes.size(), memo.Length) << c.name;
    EXPECT_EQ(c.next_free, memo.NextFree) << c.name;
    EXPECT_EQ(c.block_size, memo.BlockSize) << c.name;
    const inspect::BlockRange blocks = memo.Blocks();
    EXPECT_EQ(c.first, blocks.First) << c.name;
    EXPECT_EQ(c.end, blocks.End) << c.name;
    // For block size 0 this wraps round to the largest uint64_t, which an empty range does not
    // hold either.
    EXPECT_FALSE(blocks.Holds(c.first - 1)) << c.name;
    EXPECT_FALSE(blocks.Holds(c.end)) << c.name;
    // An empty range has no first or last block to ask for.
    if (c.end > c.first) {
      EXPECT_TRUE(blocks.Holds(c.first)) << c.name;
      EXPECT_TRUE(blocks.Holds(c.end - 1)) << c.name;
    }
  }
}

// A directory of the memo's name is not missing: it is said what it is,
// and it is never read.
TEST(MemoTest, ADirectoryOfTheMemosName) {
  TempDir dir;
  std::filesystem::create_directory(dir / "t.dbt");
  const MemoFile memo = inspect::FindMemo(dir / "t.dbf", MemoFormat::kDbase);
  EXPECT_EQ(MemoState::kUnreadable, memo.State);
  // FindMemo uses the same words whether it learns this from the look-up or from the opened file.
  EXPECT_EQ("a directory", memo.Detail);
  EXPECT_EQ(platform::FileName(dir / "t.dbt"), memo.Path);
}

// dBASE IV declares its block size at 20; dBASE III's blocks are 512
// whatever its header holds there.
TEST(MemoTest, TheBlockSizeTheVersionDeclares) {
  const auto with_size = [](Bytes bytes, uint16_t size) {
    // The size takes bytes 20 and 21, so shorter contents are returned as they are.
    if (bytes.size() >= 22) testing_support::PutFixed16(bytes, 20, static_cast<int16_t>(size));
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    MemoFormat format;
    uint32_t block_size;
    inspect::BlockSizeFrom from;
    uint64_t end;
  };
  // Ten blocks of 512 are 5120 bytes, which make 5 blocks of 1024. A lone header holds 8 blocks of
  // 64, all of them header, so first and end are both 8. The two-byte file reads as zeros at 20
  // and falls back to 512.
  const Case cases[] = {
      {"dBASE IV, blocks of 1024", with_size(Dbt(11, 10), 1024), MemoFormat::kDbaseIv, 1024,
       inspect::BlockSizeFrom::kHeader, 5},
      {"dBASE IV, blocks of 64", with_size(Dbt(11, 1), 64), MemoFormat::kDbaseIv, 64, inspect::BlockSizeFrom::kHeader,
       8},
      {"dBASE IV, no size declared", Dbt(11, 10), MemoFormat::kDbaseIv, 512, inspect::BlockSizeFrom::kDefault, 10},
      {"dBASE IV, shorter than the size", Bytes("\x0B\0", 2), MemoFormat::kDbaseIv, 512,
       inspect::BlockSizeFrom::kDefault, 1},
      {"dBASE III, 1024 at 20", with_size(Dbt(11, 10), 1024), MemoFormat::kDbase, 512, inspect::BlockSizeFrom::kFormat,
       10},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing_support::WriteFile(dir / "t.dbt", c.bytes);
    const MemoFile memo = inspect::FindMemo(dir / "t.dbf", c.format);
    ASSERT_EQ(MemoState::kFound, memo.State) << c.name;
    EXPECT_EQ(c.block_size, memo.BlockSize) << c.name;
    // Tells apart the two ways to 512: a dBASE IV header that declares nothing, and the fixed size
    // of dBASE III.
    EXPECT_EQ(c.from, memo.SizeFrom) << c.name;
    EXPECT_EQ(c.end, memo.Blocks().End) << c.name;
  }
}

// Records how each file was opened.
class OpenModes final : public platform::EnvWrapper {
 public:
  std::unique_ptr<platform::File> Open(const std::wstring& path, platform::OpenMode mode) override {
    // Noted before the call is passed on, so an open that throws is recorded too.
    modes.push_back(mode);
    return Target().Open(path, mode);
  }
  std::vector<platform::OpenMode> modes;
};

TEST(MemoTest, ReadsThroughTheEnvForReadingOnly) {
  TempDir dir;
  const Bytes bytes = Dbt(3, 3);
  testing_support::WriteFile(dir / "t.dbt", bytes);
  // Compared again at the end, since a rewrite with the same bytes would not show in the contents.
  const auto before = std::filesystem::last_write_time(dir / "t.dbt");
  testing_support::FaultyEnv faults;
  faults.Record();
  // FindMemo takes no env and asks for the current one, so both objects must be alive during the
  // call. The single open is expected to reach both.
  OpenModes modes;
  EXPECT_EQ(MemoState::kFound, inspect::FindMemo(dir / "t.dbf", MemoFormat::kDbase).State);
  EXPECT_EQ(std::vector<platform::OpenMode>{platform::OpenMode::kReadOnly}, modes.modes);
  EXPECT_EQ(1, faults.Count(testing_support::FileCall::kOpen));
  EXPECT_EQ(0, faults.Count(testing_support::FileCall::kWrite));
  EXPECT_EQ(0, faults.Count(testing_support::FileCall::kTruncate));
  EXPECT_EQ(bytes, testing_support::ReadFile(dir / "t.dbt"));
  EXPECT_EQ(before, std::filesystem::last_write_time(dir / "t.dbt"));
}

TEST(MemoTest, AMemoFileThatCannotBeReadIsSaidSo) {
  TempDir dir;
  testing_support::WriteFile(dir / "t.dbt", Dbt(3, 3));
  // These are the three calls FindMemo makes on the way to the header: open, then the length, then
  // the read.
  for (const testing_support::FileCall call :
       {testing_support::FileCall::kOpen, testing_support::FileCall::kLength, testing_support::FileCall::kRead}) {
    testing_support::FaultyEnv faults;
    faults.Inject({call, 1});
    const MemoFile memo = inspect::FindMemo(dir / "t.dbf", MemoFormat::kDbase);
    // Shows that the injected fault was really met, so the state below comes from it.
    EXPECT_TRUE(faults.Failed()) << static_cast<int>(call);
    EXPECT_EQ(MemoState::kUnreadable, memo.State) << static_cast<int>(call);
    // The path is set before the open, so it is known even when that fails.
    EXPECT_EQ(platform::FileName(dir / "t.dbt"), memo.Path) << static_cast<int>(call);
    // The system's words, without the name.
    EXPECT_EQ(std::make_error_code(std::errc::io_error).message(), memo.Detail) << static_cast<int>(call);
    // Blocks gives an empty range from 0 to 0 for any state but kFound.
    EXPECT_EQ(0u, memo.Blocks().End) << static_cast<int>(call);
  }
}

}  // namespace
