// What only the Windows platform layer does: the system's code pages and
// the flags chosen for them, the file attributes that hide a table, the
// sharing that keeps an open table from being renamed, the list of paths
// known to be the file standard output writes to.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "KVDBF.h"
#include "platform/Env.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32CodePages.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// The suite runs with a Russian system locale, so that the table class
// meets the system's own Windows-1251 and CP866 conversions.
TEST(Win32PlatformTest, RunsWithTheRussianCodePages) {
  EXPECT_EQ(1251u, ::GetACP());
  EXPECT_EQ(866u, ::GetOEMCP());
}

TEST(Win32PlatformTest, HiddenAndSystemFilesCountAsMissing) {
  TempDir dir;
  const std::wstring path = Wide(dir / "t.dbf");
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  struct Case {
    const char* name;
    DWORD attributes;
    bool normal;
  };
  const Case cases[] = {
      {"plain", FILE_ATTRIBUTE_NORMAL, true},
      {"archive", FILE_ATTRIBUTE_ARCHIVE, true},
      {"read-only", FILE_ATTRIBUTE_READONLY, true},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
      {"system", FILE_ATTRIBUTE_SYSTEM, false},
      {"hidden read-only", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), c.attributes)) << c.name;
    EXPECT_EQ(c.normal, platform::NativeEnv().IsNormalFile(path)) << c.name;
    EXPECT_TRUE(platform::PathExists(path)) << c.name;
  }
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(KVDBF().OpenDBF(path));
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32PlatformTest, NamesAreTakenLiterally) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  for (const char* pattern : {"*.dbf", "t.db?", "?.dbf"}) {
    EXPECT_FALSE(platform::NativeEnv().IsNormalFile(Wide(dir / pattern))) << pattern;
  }
  EXPECT_FALSE(platform::NativeEnv().IsNormalFile(Wide(dir.path())));
  EXPECT_FALSE(platform::NativeEnv().IsNormalFile(L""));
}

TEST(Win32PlatformTest, ConversionFlagsFollowTheCodePage) {
  struct Case {
    UINT code_page;
    DWORD flags;
    bool default_character;
    bool ascii_only;
  };
  const Case cases[] = {
      {1251, WC_NO_BEST_FIT_CHARS, true, false},
      {866, WC_NO_BEST_FIT_CHARS, true, false},
      {65001, 0, false, true},
  };
  for (const Case& c : cases) {
    const platform::win32::Conversion conversion = platform::win32::ConversionFor(c.code_page);
    EXPECT_EQ(c.flags, conversion.flags) << c.code_page;
    EXPECT_EQ(c.default_character, conversion.default_character) << c.code_page;
    EXPECT_EQ(c.ascii_only, conversion.ascii_only) << c.code_page;
    // The system takes the choice: a character the page lacks gives no
    // error. (Wine also takes the flags Windows refuses for UTF-8, so only
    // the choice itself can show that they are left out.)
    const wchar_t text[] = L"A\x4E2D";
    char bytes[16];
    EXPECT_NE(0, ::WideCharToMultiByte(c.code_page, conversion.flags, text, 2, bytes, sizeof bytes,
                                       conversion.default_character ? "?" : nullptr, nullptr))
        << c.code_page;
  }
}

TEST(Win32PlatformTest, TruncateShortensTheHeldFile) {
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  const std::wstring path = Wide(dir / "f");
  auto file = platform::NativeEnv().Open(path, platform::OpenMode::kExisting);
  file->Truncate(4);
  EXPECT_EQ(4u, file->Length());
  char bytes[10] = {};
  EXPECT_EQ(4u, file->ReadAt(0, bytes, sizeof(bytes)));
  EXPECT_EQ("0123", std::string(bytes, 4));
  file->Close();
  EXPECT_EQ("0123", testing_support::ReadFile(dir / "f"));
}

// Opened without FILE_SHARE_DELETE, an open table cannot be renamed or
// removed by another program, so its name keeps naming the file held.
TEST(Win32PlatformTest, AnOpenTableCannotBeRenamed) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 4}}, {" Ann ", "*Bob "}}));
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
  EXPECT_FALSE(::MoveFileW(Wide(dir / "t.dbf").c_str(), Wide(dir / "moved.dbf").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), ::GetLastError());
  EXPECT_FALSE(::DeleteFileW(Wide(dir / "t.dbf").c_str()));
  table.Defrag();
  table.CloseDBF();
  EXPECT_EQ(size_t{32 * 1 + 33 + 5 + 1}, testing_support::ReadFile(dir / "t.dbf").size());
}

// The file behind standard output is told by the handle's volume and
// index, whatever its name: here standard output is swapped for the
// test's own handles (the C library's standard output keeps its own).
TEST(Win32PlatformTest, AListIsKnownToBeTheFileStandardOutputWritesTo) {
  TempDir dir;
  WriteFile(dir / "list", "a.dbf\n");
  WriteFile(dir / "other", "b.dbf\n");
  std::unique_ptr<platform::Input> input;
  ASSERT_FALSE(platform::OpenInput(dir / "list", input));
  const HANDLE before = ::GetStdHandle(STD_OUTPUT_HANDLE);
  struct Case {
    const char* name;
    std::filesystem::path output;
    bool same;
  };
  const Case cases[] = {{"the list", dir / "list", true}, {"another file", dir / "other", false}};
  for (const Case& c : cases) {
    const HANDLE output =
        ::CreateFileW(Wide(c.output).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, output) << c.name;
    ::SetStdHandle(STD_OUTPUT_HANDLE, output);
    EXPECT_EQ(c.same, input->IsStandardOutput()) << c.name;
    ::SetStdHandle(STD_OUTPUT_HANDLE, before);
    ::CloseHandle(output);
  }
  EXPECT_FALSE(input->IsStandardOutput()) << "the test's own standard output";
}

}  // namespace
