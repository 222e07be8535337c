// The writing of a repair on Windows, where a file another program holds
// open without sharing it for deletion cannot be renamed over.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "platform/Env.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/win32/Win32.h"
#include "repair/Writer.h"
#include "testing/FaultyFileSystem.h"
#include "testing/TestSupport.h"
#include "testing/WriterFixtures.h"

namespace {

using testing_support::Bytes;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

TEST(WriterWin32Test, ATableHeldOpenByTheCheckerIsLeftAsItWas) {
  TempDir dir;
  const Bytes original = testing_support::BigOriginal();
  WriteFile(dir / "t.dbf", original);
  // As the table class holds a table: shared for reading and writing only.
  std::unique_ptr<platform::File> held = platform::NativeEnv().Open(Wide(dir / "t.dbf"), platform::OpenMode::kExisting);
  EXPECT_THROW(
      repair::WriteInPlace(platform::NativeFileSystem(), testing_support::Mends(original, 9), Wide(dir / "t.dbf")),
      std::system_error);
  held->Close();
  EXPECT_TRUE(original == ReadFile(dir / "t.dbf"));
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(dir.path()));
}

// No file can be renamed over a read-only one: it is refused before the
// copy is made.
TEST(WriterWin32Test, AReadOnlyTableIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const Bytes original = testing_support::BigOriginal();
  WriteFile(dir / "t.dbf", original);
  std::filesystem::permissions(
      dir / "t.dbf",
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  testing_support::FaultyFileSystem faulty;
  EXPECT_EQ(repair::WriteRefusal::kTableReadOnly,
            repair::WriteInPlace(faulty, testing_support::Mends(original, 9), Wide(dir / "t.dbf")).Refused);
  EXPECT_EQ(0, faulty.Count(testing_support::FsCall::kCreateNew));
  EXPECT_TRUE(original == ReadFile(dir / "t.dbf"));
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(dir.path()));
  std::filesystem::permissions(dir / "t.dbf", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// Names differ from each other by more than their letters' case: an old
// side file of any spelling is in the way, and named.
TEST(WriterWin32Test, AnOldSideFileInAnotherLetterCaseIsRefusedByName) {
  TempDir dir;
  const Bytes original = testing_support::BigOriginal();
  WriteFile(dir / "t.dbf", original);
  WriteFile(dir / "NEW.DBF.CUT", "someone's");
  const repair::WriteResult result =
      repair::WriteToOutput(platform::NativeFileSystem(), testing_support::Mends(original, 9), Wide(dir / "t.dbf"),
                            Wide(dir / "new.dbf"), true);
  EXPECT_EQ(repair::WriteRefusal::kCutTaken, result.Refused);
  EXPECT_EQ(Wide(dir / "new.dbf") + L".cut", result.InTheWay);
  EXPECT_EQ("someone's", ReadFile(dir / "NEW.DBF.CUT"));
  EXPECT_EQ((std::set<std::string>{"t.dbf", "NEW.DBF.CUT"}), Names(dir.path()));
}

// The reason for a failure is the system's own words in UTF-8, and the
// name in it the real one.
TEST(WriterWin32Test, AnErrorIsInUtf8WithTheRealName) {
  TempDir dir;
  const Bytes original = testing_support::BigOriginal();
  WriteFile(dir / "t.dbf", original);
  const std::filesystem::path output = dir.path() / L"\x8868\x683C" / L"\x8868\x683C.dbf";
  try {
    repair::WriteToOutput(platform::NativeFileSystem(), testing_support::Mends(original, 9), Wide(dir / "t.dbf"),
                          output.wstring(), false);
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::errc::no_such_file_or_directory, e.code().default_error_condition()) << e.what();
    const std::u8string name = output.u8string();
    EXPECT_EQ("cannot create " + std::string(name.begin(), name.end()) + ": " + platform::SystemMessage(e.code()),
              e.what());
  }
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(dir.path()));
}

// The files beside a table are named after its own long name, whatever
// spelling named it.
TEST(WriterWin32Test, TheFilesBesideATableTakeItsOwnName) {
  const Bytes original = testing_support::BigOriginal();
  struct Case {
    const char* name;
    std::wstring spelled;  // "" where the system gives no short name
  };
  TempDir probe;
  WriteFile(probe / "a long table name.dbf", original);
  std::wstring short_name(MAX_PATH, L'\0');
  const DWORD length = ::GetShortPathNameW(Wide(probe / "a long table name.dbf").c_str(), short_name.data(), MAX_PATH);
  short_name.resize(length);
  short_name = short_name.substr(short_name.find_last_of(L'\\') + 1);
  const Case cases[] = {
      {"a dot at the end", L"a long table name.dbf."},
      {"another letter case", L"A LONG TABLE NAME.DBF"},
      {"the short name", short_name == L"a long table name.dbf" ? L"" : short_name},
  };
  for (const Case& c : cases) {
    if (c.spelled.empty()) continue;
    TempDir dir;
    WriteFile(dir / "a long table name.dbf", original);
    const repair::WriteResult result = repair::WriteInPlace(
        platform::NativeFileSystem(), testing_support::Mends(original, 9), Wide(dir.path()) + L"\\" + c.spelled);
    ASSERT_EQ(repair::WriteRefusal::kNone, result.Refused) << c.name;
    EXPECT_EQ(
        (std::set<std::string>{"a long table name.dbf", "a long table name.dbf.bak", "a long table name.dbf.cut"}),
        Names(dir.path()))
        << c.name;
    EXPECT_EQ(Wide(dir / "a long table name.dbf"), result.Result) << c.name;
  }
}

// A name with a colon in its last part would name a stream inside another
// file: nothing is written there.
TEST(WriterWin32Test, NoStreamOfAFileIsWritten) {
  TempDir dir;
  const Bytes original = testing_support::BigOriginal();
  WriteFile(dir / "t.dbf", original);
  WriteFile(dir / "x.dbf", "another file");
  const repair::MendedTable mended = testing_support::Mends(original, 9);
  platform::FileSystem& fs = platform::NativeFileSystem();
  EXPECT_THROW(repair::WriteToOutput(fs, mended, Wide(dir / "t.dbf"), Wide(dir / "x.dbf:s"), false), std::system_error);
  EXPECT_THROW(repair::WriteToOutput(fs, mended, Wide(dir / "t.dbf"), Wide(dir / "x.dbf:s"), true), std::system_error);
  EXPECT_THROW(repair::WriteInPlace(fs, mended, Wide(dir / "t.dbf"), L":s"), std::system_error);
  EXPECT_TRUE(original == ReadFile(dir / "t.dbf"));
  EXPECT_EQ("another file", ReadFile(dir / "x.dbf"));
  EXPECT_EQ((std::set<std::string>{"t.dbf", "x.dbf"}), Names(dir.path()));
}

}  // namespace
