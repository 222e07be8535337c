// What only the Windows platform layer does: the system's code pages, the
// file attributes that hide a table, the sharing that lets a second handle
// shorten an open file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../platform/Platform.h"
#include "../platform/win32/Win32.h"
#include "../table/KVDBF.h"
#include "TestSupport.h"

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
    EXPECT_EQ(c.normal, platform::NativeFileSystem().IsNormalFile(path)) << c.name;
    EXPECT_TRUE(platform::NativeFileSystem().PathExists(path)) << c.name;
  }
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(KVDBF().OpenDBF(path));
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32PlatformTest, NamesAreTakenLiterally) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  for (const char* pattern : {"*.dbf", "t.db?", "?.dbf"}) {
    EXPECT_FALSE(platform::NativeFileSystem().IsNormalFile(Wide(dir / pattern))) << pattern;
  }
  EXPECT_FALSE(platform::NativeFileSystem().IsNormalFile(Wide(dir.path())));
  EXPECT_FALSE(platform::NativeFileSystem().IsNormalFile(L""));
}

TEST(Win32PlatformTest, SecondHandleShortensAnOpenFile) {
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  const std::wstring path = Wide(dir / "f");
  auto file = platform::NativeFileSystem().Open(path, platform::OpenMode::kExisting);
  ASSERT_TRUE(platform::NativeFileSystem().SetLength(path, 4));
  EXPECT_EQ(4u, file->Length());
  char bytes[10] = {};
  EXPECT_EQ(4u, file->ReadAt(0, bytes, sizeof(bytes)));
  EXPECT_EQ("0123", std::string(bytes, 4));
  EXPECT_FALSE(platform::NativeFileSystem().SetLength(Wide(dir / "missing"), 0));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
