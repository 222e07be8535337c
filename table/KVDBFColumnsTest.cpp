// Defining columns and creating a new empty table.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "KVDBF.h"
#include "testing/FaultInjection.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::FaultyEnv;
using testing_support::FileCall;
using testing_support::Fixed16At;
using testing_support::FixedDateBytes;
using testing_support::FixedDateEnv;
using testing_support::ReadFile;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// The 32-byte descriptor of column c (from 1) in the file's bytes.
Bytes Descriptor(const Bytes& file, int c) { return file.substr(32 * static_cast<size_t>(c), 32); }

TEST(KVDBFColumnsTest, CaptionsArePaddedWithSpaces) {
  struct Case {
    std::wstring caption;
    Bytes stored;  // the 11 name bytes in the file
  };
  const Case cases[] = {
      {L"ABCDEFGHIJK", "ABCDEFGHIJK"},
      {L"ID", "ID         "},
      {L"", "           "},
      {L"Имя", "\xC8\xEC\xFF        "},  // ANSI bytes, never OEM ones
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string name(c.stored.begin(), c.stored.end());
    KVDBF table;
    ASSERT_TRUE(table.AddColumn(c.caption, 'C', 4)) << name;
    EXPECT_EQ(1, table.ColumnsCount()) << name;
    const std::wstring padded = c.caption + std::wstring(11 - c.caption.size(), L' ');
    EXPECT_EQ(padded, table.GetColName(1)) << name;
    ASSERT_TRUE(table.CreateDBF(Wide(dir / "t.dbf"))) << name;
    EXPECT_EQ(c.stored, Descriptor(ReadFile(dir / "t.dbf"), 1).substr(0, 11)) << name;
    table.CloseDBF();
    std::filesystem::remove(dir / "t.dbf");
  }
}

TEST(KVDBFColumnsTest, AddColumnRefusals) {
  KVDBF table;
  EXPECT_FALSE(table.AddColumn(L"ABCDEFGHIJKL", 'C', 4));
  EXPECT_EQ(0, table.ColumnsCount());

  for (int i = 0; i < 255; ++i) ASSERT_TRUE(table.AddColumn(L"C" + std::to_wstring(i), 'C', 1)) << i;
  EXPECT_FALSE(table.AddColumn(L"LAST", 'C', 1));
  EXPECT_EQ(255, table.ColumnsCount());
  EXPECT_EQ(L"C254       ", table.GetColName(255));
}

TEST(KVDBFColumnsTest, ValuesThatDoNotFitAByteAreOverflowErrors) {
  struct Case {
    const char* name;
    int32_t type;
    int16_t length;
  };
  const Case cases[] = {
      {"type 256", 256, 4},     {"type -1", -1, 4},     {"type 67 + 256", 67 + 256, 4},
      {"length 256", 'C', 256}, {"length -1", 'C', -1}, {"length 32767", 'C', 32767},
  };
  for (const Case& c : cases) {
    KVDBF table;
    ASSERT_TRUE(table.AddColumn(L"FIRST", 'N', 3));
    EXPECT_THROW(table.AddColumn(L"BAD", c.type, c.length), std::overflow_error) << c.name;
    EXPECT_EQ(1, table.ColumnsCount()) << c.name;
    // The slot is taken again by the next definition.
    ASSERT_TRUE(table.AddColumn(L"GOOD", 255, 255, 9)) << c.name;
    EXPECT_EQ(L"GOOD       ", table.GetColName(2)) << c.name;
    EXPECT_EQ(255, table.GetColType(2)) << c.name;
    EXPECT_EQ(254, table.GetColSize(2)) << c.name;
  }
}

TEST(KVDBFColumnsTest, TwoColumnsMakeTheWholeFile) {
  FixedDateEnv today;
  TempDir dir;
  KVDBF table;
  ASSERT_TRUE(table.AddColumn(L"NAME", 'C', 10));
  ASSERT_TRUE(table.AddColumn(L"AGE", 'N', 5, 2));
  ASSERT_TRUE(table.CreateDBF(Wide(dir / "t.dbf")));
  EXPECT_TRUE(table.IsDbfOpen());
  EXPECT_EQ(Wide(dir / "t.dbf"), table.DatabaseName());
  EXPECT_EQ(0, table.RowsCount());
  EXPECT_EQ(2, table.ColumnsCount());

  Bytes expected = BuildTable({{{"NAME", 'C', 10, 0, ' '}, {"AGE", 'N', 5, 2, ' '}}, {}});
  expected.replace(1, 3, FixedDateBytes());
  const Bytes file = ReadFile(dir / "t.dbf");
  ASSERT_EQ(98u, file.size());
  EXPECT_EQ(expected, file);
  EXPECT_EQ(3, file[0]);
  EXPECT_EQ(97, Fixed16At(file, 8));
  EXPECT_EQ(16, Fixed16At(file, 10));
  EXPECT_EQ(0x65, file[29]);
  EXPECT_EQ("\x0D\x1A", file.substr(96));
}

TEST(KVDBFColumnsTest, RecordLengthIsASigned16BitSum) {
  struct Case {
    const char* name;
    int last;  // width of the last of 129 columns; the first 128 are 255 wide
    bool created;
  };
  const Case cases[] = {
      {"sum 32766", 126, true},
      {"sum 32767", 127, false},
      {"sum 32768", 128, false},
      {"sum 32895", 255, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    KVDBF table;
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(table.AddColumn(L"", 'C', 255));
    ASSERT_TRUE(table.AddColumn(L"", 'C', static_cast<int16_t>(c.last)));
    const auto path = dir / (std::string(c.name) + ".dbf");
    EXPECT_EQ(c.created, table.CreateDBF(Wide(path))) << c.name;
    EXPECT_EQ(c.created, table.IsDbfOpen()) << c.name;
    EXPECT_EQ(c.created, std::filesystem::exists(path)) << c.name;
    if (c.created) {
      EXPECT_EQ(32767, Fixed16At(ReadFile(path), 10)) << c.name;
      table.CloseDBF();
    }
  }
}

TEST(KVDBFColumnsTest, CreateRefusals) {
  TempDir dir;
  KVDBF empty;
  EXPECT_FALSE(empty.CreateDBF(Wide(dir / "none.dbf")));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.dbf"));

  KVDBF table;
  ASSERT_TRUE(table.AddColumn(L"NAME", 'C', 10));
  ASSERT_TRUE(table.CreateDBF(Wide(dir / "a.dbf")));
  const Bytes created = ReadFile(dir / "a.dbf");
  EXPECT_FALSE(table.CreateDBF(Wide(dir / "b.dbf")));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.dbf"));
  EXPECT_EQ(Wide(dir / "a.dbf"), table.DatabaseName());
  EXPECT_EQ(created, ReadFile(dir / "a.dbf"));
}

TEST(KVDBFColumnsTest, OverALongerFileTheRestStays) {
  TempDir dir;
  const Bytes old(300, 'x');
  WriteFile(dir / "t.dbf", old);
  KVDBF table;
  ASSERT_TRUE(table.AddColumn(L"NAME", 'C', 10));
  ASSERT_TRUE(table.AddColumn(L"AGE", 'N', 5));
  ASSERT_TRUE(table.CreateDBF(Wide(dir / "t.dbf")));
  table.CloseDBF();
  const Bytes file = ReadFile(dir / "t.dbf");
  ASSERT_EQ(old.size(), file.size());
  EXPECT_EQ("\x0D\x1A", file.substr(96, 2));
  EXPECT_EQ(old.substr(98), file.substr(98));

  KVDBF again;
  ASSERT_TRUE(again.OpenDBF(Wide(dir / "t.dbf")));
  EXPECT_EQ(2, again.ColumnsCount());
  EXPECT_EQ(0, again.RowsCount());
  EXPECT_EQ(L"", again.GetRow(1));
}

TEST(KVDBFColumnsTest, CreatedTableReopensWithTheSameColumns) {
  TempDir dir;
  KVDBF table;
  ASSERT_TRUE(table.AddColumn(L"NAME", 'C', 20));
  ASSERT_TRUE(table.AddColumn(L"PRICE", 'N', 10, 2));
  ASSERT_TRUE(table.AddColumn(L"BORN", 'D', 8));
  ASSERT_TRUE(table.AddColumn(L"OK", 'L', 1));
  for (const char* name : {"a.dbf", "b.dbf"}) {
    // The definitions survive closing and serve a further file.
    ASSERT_TRUE(table.CreateDBF(Wide(dir / name))) << name;
    table.CloseDBF();

    KVDBF opened;
    ASSERT_TRUE(opened.OpenDBF(Wide(dir / name))) << name;
    ASSERT_EQ(table.ColumnsCount(), opened.ColumnsCount()) << name;
    EXPECT_EQ(0, opened.RowsCount()) << name;
    for (uint8_t c = 1; c <= table.ColumnsCount(); ++c) {
      EXPECT_EQ(table.GetColName(c), opened.GetColName(c)) << name << " " << int{c};
      EXPECT_EQ(table.GetColType(c), opened.GetColType(c)) << name << " " << int{c};
      EXPECT_EQ(table.GetColSize(c), opened.GetColSize(c)) << name << " " << int{c};
    }
    opened.CloseDBF();
  }
  EXPECT_EQ(ReadFile(dir / "a.dbf"), ReadFile(dir / "b.dbf"));
}

TEST(KVDBFColumnsTest, ResetKeepsOldSlotBytesAndEraseZeroesThem) {
  TempDir dir;
  Bytes fixture = BuildTable({{{"OLD", 'N', 7, 3}, {"OTHER", 'C', 2}}, {}});
  for (size_t i = 12; i < 16; ++i) fixture[32 + i] = static_cast<char>(0xD0 + i);  // Displacement
  for (size_t i = 18; i < 32; ++i) fixture[32 + i] = static_cast<char>(0xE0 + i);  // reserved
  WriteFile(dir / "old.dbf", fixture);
  const Bytes old_slot = Descriptor(fixture, 1);

  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "old.dbf")));
  EXPECT_FALSE(table.AddColumn(L"NEW", 'C', 4));  // not while open
  table.RemoveColumn();
  table.ResetColumns();
  EXPECT_EQ(2, table.ColumnsCount());
  table.CloseDBF();

  table.RemoveColumn();
  EXPECT_EQ(1, table.ColumnsCount());
  table.ResetColumns();
  EXPECT_EQ(0, table.ColumnsCount());
  ASSERT_TRUE(table.AddColumn(L"NEW", 'C', 4));
  ASSERT_TRUE(table.CreateDBF(Wide(dir / "reset.dbf")));
  table.CloseDBF();
  const Bytes reset_slot = Descriptor(ReadFile(dir / "reset.dbf"), 1);
  EXPECT_EQ("NEW        C", reset_slot.substr(0, 12));
  EXPECT_EQ(old_slot.substr(12, 4), reset_slot.substr(12, 4));
  EXPECT_EQ(4, reset_slot[16]);
  EXPECT_EQ(0, reset_slot[17]);  // the decimal count is set
  EXPECT_EQ(old_slot.substr(18), reset_slot.substr(18));

  // Erasing acts on an open table too.
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "old.dbf")));
  EXPECT_EQ(3, table.ColumnsCount());
  table.EraseColumns();
  EXPECT_EQ(0, table.ColumnsCount());
  table.CloseDBF();
  ASSERT_TRUE(table.AddColumn(L"NEW", 'C', 4));
  ASSERT_TRUE(table.CreateDBF(Wide(dir / "erased.dbf")));
  table.CloseDBF();
  const Bytes erased_slot = Descriptor(ReadFile(dir / "erased.dbf"), 1);
  EXPECT_EQ(reset_slot.substr(0, 12), erased_slot.substr(0, 12));
  EXPECT_EQ(Bytes(4, '\0'), erased_slot.substr(12, 4));
  EXPECT_EQ(Bytes(14, '\0'), erased_slot.substr(18));
}

TEST(KVDBFColumnsTest, FileErrorsGiveFalseAndHoldNoFile) {
  TempDir dir;
  KVDBF table;
  ASSERT_TRUE(table.AddColumn(L"NAME", 'C', 10));

  EXPECT_FALSE(table.CreateDBF(Wide(dir / "missing folder" / "t.dbf")));
  EXPECT_FALSE(table.IsDbfOpen());
  EXPECT_EQ(L"", table.DatabaseName());
  EXPECT_THROW(table.CloseDBF(), std::system_error);

  // A name that goes on after a zero character names no file; the part
  // before the zero is left alone.
  WriteFile(dir / "t.dbf", "other");
  EXPECT_FALSE(table.CreateDBF(Wide(dir / "t.dbf") + L'\0' + L"x"));
  EXPECT_FALSE(table.IsDbfOpen());
  EXPECT_EQ("other", ReadFile(dir / "t.dbf"));
  std::filesystem::remove(dir / "t.dbf");

  // Every write failing shows what a failed creation leaves.
  FaultyEnv files;
  files.Inject({.call = FileCall::kWrite, .n = 1, .lasting = true});
  EXPECT_FALSE(table.CreateDBF(Wide(dir / "t.dbf")));
  EXPECT_TRUE(files.Failed());
  files.Heal();
  EXPECT_FALSE(table.IsDbfOpen());
  EXPECT_EQ(L"", table.DatabaseName());
  EXPECT_THROW(table.CloseDBF(), std::system_error);

  // The object is still usable.
  ASSERT_TRUE(table.CreateDBF(Wide(dir / "t.dbf")));
  table.CloseDBF();
  EXPECT_EQ(66u, ReadFile(dir / "t.dbf").size());
}

}  // namespace
