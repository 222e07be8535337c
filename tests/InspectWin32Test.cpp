// What only Windows has for zentrova-inspect: the read-only, hidden and
// system attributes, and sharing with other programs that hold the table
// open. The table keeps its bytes and its time either way.

#include <gtest/gtest.h>

#include <filesystem>

#include "Inspect.h"
#include "InspectFixtures.h"
#include "Names.h"
#include "TestSupport.h"
#include "win32/Win32.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::ScopedHandle;
using testing_support::TempDir;

// Relies on the first inspect case being a table that InspectTable accepts; otherwise the rows
// below that expect kNone would fail.
testing_support::Bytes Sound() { return testing_support::InspectCases().front().bytes; }

TEST(InspectWin32Test, Attributes) {
  struct Case {
    const char* name;
    DWORD attributes;
    inspect::Refusal refusal;
    bool header;
  };
  // A read-only table is refused but its header is still read, while a hidden or system one is
  // refused with no header read. The two expectations are therefore separate columns.
  const Case cases[] = {
      {"normal", FILE_ATTRIBUTE_NORMAL, inspect::Refusal::kNone, true},
      {"read-only", FILE_ATTRIBUTE_READONLY, inspect::Refusal::kReadOnly, true},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, inspect::Refusal::kNotNormalFile, false},
      {"system", FILE_ATTRIBUTE_SYSTEM, inspect::Refusal::kNotNormalFile, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path path = dir / "t.dbf";
    testing_support::WriteFile(path, Sound());
    // Taken after the write and before the inspection, so that a touch by InspectTable would show.
    const fs::file_time_type before = fs::last_write_time(path);
    ASSERT_NE(0, ::SetFileAttributesW(path.c_str(), c.attributes)) << c.name;
    const inspect::TableReport report = inspect::InspectTable(path);
    // The names are compared rather than the enum values, so that a failure prints readable text.
    EXPECT_EQ(inspect::RefusalName(c.refusal), inspect::RefusalName(report.Refused)) << c.name;
    EXPECT_EQ(c.header, report.HeaderRead) << c.name;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Sound(), testing_support::ReadFile(path)) << c.name;
    EXPECT_EQ(before, fs::last_write_time(path)) << c.name;
  }
}

TEST(InspectWin32Test, SharesTheTableWithOtherPrograms) {
  struct Case {
    const char* name;
    DWORD access;
    DWORD share;
    inspect::Refusal refusal;
  };
  // Windows checks sharing both ways: a new open may ask only for what the earlier handle shares,
  // and must itself share what that handle already uses. The first row therefore needs the checker
  // to share writing, and the second needs it to ask for no write access.
  const Case cases[] = {
      {"open for writing as the checker opens it", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       inspect::Refusal::kNone},
      {"open for reading by a program that lets others read only", GENERIC_READ, FILE_SHARE_READ,
       inspect::Refusal::kNone},
      {"locked by a program that shares nothing", GENERIC_READ, 0, inspect::Refusal::kUnreadable},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path path = dir / "t.dbf";
    testing_support::WriteFile(path, Sound());
    {
      // The handle stays open throughout the inspection and closes at the end of the block. In the
      // last row, reading the file back before that would be refused as well.
      ScopedHandle other(
          ::CreateFileW(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(other.valid()) << c.name;
      const inspect::TableReport report = inspect::InspectTable(path);
      EXPECT_EQ(inspect::RefusalName(c.refusal), inspect::RefusalName(report.Refused)) << c.name;
      EXPECT_EQ(c.refusal == inspect::Refusal::kNone, report.HeaderRead) << c.name;
    }
    EXPECT_EQ(Sound(), testing_support::ReadFile(path)) << c.name;
  }
}

}  // namespace
