// Opening and closing a table, and the queries about its shape.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "KVDBF.h"
#include "platform/Env.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::ColumnLayout;
using testing_support::FixedDateBytes;
using testing_support::FixedDateEnv;
using testing_support::ReadFile;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// Each column is 4 bytes of type C, so a record over Columns(2) is 1 + 4 + 4 = 9 bytes, the flag
// and then aaaabbbb in the cases below.
std::vector<ColumnLayout> Columns(int n) {
  std::vector<ColumnLayout> columns;
  for (int i = 0; i < n; ++i) columns.push_back({"COL" + std::to_string(i + 1), 'C', 4});
  return columns;
}

// n bare 32-byte column blocks after the header, nothing else.
Bytes BlocksOnly(int n) {
  // The layout's false leaves out the end marker. The header's terminator is then the last byte,
  // and taking it off leaves exactly 32 + 32n bytes.
  Bytes bytes = BuildTable({Columns(n), {}, false});
  bytes.pop_back();  // the terminator
  return bytes;
}

TEST(KVDBFTest, ColumnLocatingRule) {
  struct Case {
    const char* name;
    Bytes bytes;
    int columns;
  };
  const Bytes ten_records = BuildTable({Columns(2), std::vector<Bytes>(10, " aaaabbbb")});
  // Without a terminator, a block after the first counts only when the file goes on past its end.
  // Three blocks make 128 bytes and the third ends at 128, so two count; the first counts even
  // when the file stops at 40 or 32 bytes. One more byte is enough: in the first case the
  // terminator lies at offset 128 and the third block counts.
  const Case cases[] = {
      {"32 + 32n + 1 bytes: no records, no end marker", BuildTable({Columns(3), {}, false}), 3},
      {"no records, end marker", BuildTable({Columns(3), {}}), 3},
      {"terminator followed by 32 or more bytes", ten_records, 2},
      {"records and end marker under 32 bytes", BuildTable({Columns(2), {" aaaabbbb"}}), 2},
      {"32 + 32n bytes without terminator, n = 3", BlocksOnly(3), 2},
      {"32 + 32n bytes without terminator, n = 2", BlocksOnly(2), 1},
      {"32 + 32n bytes without terminator, n = 1", BlocksOnly(1), 1},
      {"one descriptor cut short", BlocksOnly(1).substr(0, 40), 1},
      {"32 bytes: the first block lies beyond the end and reads as zeros", BlocksOnly(1).substr(0, 32), 1},
      {"255 columns", BuildTable({Columns(255), {}}), 255},
      {"32 + 32n bytes without terminator, n = 256: the last block is never read", BlocksOnly(256), 255},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "t.dbf", c.bytes);
    // A new object for each case, since an open adds its columns to those the object already
    // holds.
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf"))) << c.name;
    EXPECT_EQ(c.columns, table.ColumnsCount()) << c.name;
    EXPECT_TRUE(table.IsDbfOpen()) << c.name;
    EXPECT_EQ(Wide(dir / "t.dbf"), table.DatabaseName()) << c.name;
  }
}

TEST(KVDBFTest, RefusesWhatIsNotATable) {
  TempDir dir;
  WriteFile(dir / "short.dbf", Bytes(31, '\x03'));
  WriteFile(dir / "ten.dbf", Bytes(10, '\x03'));
  WriteFile(dir / "empty.dbf", "");
  WriteFile(dir / "t.dbf", BuildTable({Columns(1), {}}));
  std::filesystem::create_directory(dir / "folder.dbf");
  const std::filesystem::path refused[] = {
      dir / "missing.dbf", dir / "folder.dbf", dir / "short.dbf", dir / "ten.dbf", dir / "empty.dbf",
      dir / "*.dbf",  // a pattern is a name like any other, and no file has it
      dir / "t.db?",
  };
  for (const auto& path : refused) {
    // Taken before the open, so that the comparison at the end covers both the refused open and
    // the failed close.
    const Bytes before = std::filesystem::is_regular_file(path) ? ReadFile(path) : "";
    KVDBF table;
    EXPECT_FALSE(table.OpenDBF(Wide(path))) << path;
    EXPECT_FALSE(table.IsDbfOpen()) << path;
    EXPECT_EQ(L"", table.DatabaseName()) << path;
    EXPECT_EQ(0, table.ColumnsCount()) << path;
    // Nothing is held, so a close has no file to write to.
    EXPECT_THROW(table.CloseDBF(), std::system_error) << path;
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(before, ReadFile(path)) << path;
    }
  }
  KVDBF table;
  EXPECT_FALSE(table.OpenDBF(L""));
  // A name that goes on after a zero character is not the name before it.
  EXPECT_FALSE(table.OpenDBF(Wide(dir / "t.dbf") + L'\0' + L"x"));
  EXPECT_FALSE(table.IsDbfOpen());
}

// A day other than kFixedDate.
class LaterDateEnv final : public platform::EnvWrapper {
 public:
  platform::Date LocalDate() override { return {2040, 6, 30}; }
};

TEST(KVDBFTest, AnOpenTableKeepsTheEnvItOpenedWith) {
  // 2040-06-30 as the header holds it: the year after 1900, month, day.
  const Bytes later_date{'\x8C', '\x06', '\x1E'};
  TempDir dir;
  WriteFile(dir / "old.dbf", BuildTable({Columns(1), {}}));
  // CreateDBF and OpenDBF both have to take hold of the env, so the same steps run for each. The
  // create leaves behind a file that the later open can use.
  for (const bool create : {false, true}) {
    SCOPED_TRACE(create ? "CreateDBF" : "OpenDBF");
    const std::filesystem::path path = dir / (create ? "new.dbf" : "old.dbf");
    // Declared before the table, so it is in use when the table opens and still exists when the
    // table is destroyed.
    FixedDateEnv today;
    KVDBF table;
    if (create) {
      ASSERT_TRUE(table.AddColumn(L"COL1", 'C', 4));
      ASSERT_TRUE(table.CreateDBF(Wide(path)));
    } else {
      ASSERT_TRUE(table.OpenDBF(Wide(path)));
    }
    // Another env put in use while the table is open: the close still
    // stamps the date of the env the table was opened with.
    LaterDateEnv later;
    table.CloseDBF();
    EXPECT_EQ(FixedDateBytes(), ReadFile(path).substr(1, 3));
    // Closed, the table holds no env: the next open takes the one in use.
    ASSERT_TRUE(table.OpenDBF(Wide(path)));
    table.CloseDBF();
    EXPECT_EQ(later_date, ReadFile(path).substr(1, 3));
  }
}

TEST(KVDBFTest, CloseChangesOnlyTheDate) {
  FixedDateEnv today;
  TempDir dir;
  TableLayout layout{{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                 42", "*Bob                 17"}};
  Bytes original = BuildTable(layout);
  // The value depends on the position, 0xAC at 12 up to 0xBF at 31, so a byte that the close
  // zeroed, moved or swapped would show.
  for (size_t i : {12, 20, 28, 30, 31}) original[i] = static_cast<char>(0xA0 + i);  // reserved bytes
  original += "trailing bytes after the end marker";
  WriteFile(dir / "t.dbf", original);

  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
  EXPECT_EQ(2, table.RowsCount());
  table.CloseDBF();
  EXPECT_FALSE(table.IsDbfOpen());
  EXPECT_EQ(L"", table.DatabaseName());

  const Bytes after = ReadFile(dir / "t.dbf");
  ASSERT_EQ(original.size(), after.size());
  EXPECT_EQ(FixedDateBytes(), after.substr(1, 3));
  EXPECT_EQ(original.substr(0, 1), after.substr(0, 1));
  // From byte 4 on this covers the rest of the header, the columns, the records and what follows
  // the end marker. With byte 0 compared above, the three date bytes are all that may differ.
  EXPECT_EQ(original.substr(4), after.substr(4));

  // The definitions and the header outlive the close.
  EXPECT_EQ(2, table.ColumnsCount());
  EXPECT_EQ(2, table.RowsCount());
}

// Another writer changes the file between this object's open and its close:
// the close writes the date and what this object changed, nothing it merely
// read.
TEST(KVDBFTest, CloseKeepsWhatAnotherWriterChanged) {
  FixedDateEnv today;
  TempDir dir;
  const auto path = dir / "t.dbf";
  const Bytes original = BuildTable({{{"NAME", 'C', 10}}, {" Ann       ", " Bob       "}});
  constexpr size_t kLanguageDriver = 29;

  // Another object appends a record and closes first.
  WriteFile(path, original);
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(path)));
  {
    KVDBF other;
    ASSERT_TRUE(other.OpenDBF(Wide(path)));
    ASSERT_TRUE(other.AddRow(L"Cid", false));
    other.CloseDBF();
  }
  // This object read a count of 2 at its open. Writing that back would hide the record the other
  // object added, so the file has to keep the 3.
  table.CloseDBF();
  Bytes after = ReadFile(path);
  EXPECT_EQ(3, testing_support::Fixed32At(after, 4));
  EXPECT_EQ(" Cid       \x1A", after.substr(after.size() - 12));

  // This object appends; then another program changes a byte of the header
  // this object never changed. Both changes stay.
  WriteFile(path, original);
  ASSERT_TRUE(table.OpenDBF(Wide(path)));
  ASSERT_TRUE(table.AddRow(L"Dan", false));
  // Read after the append, so that rewriting the whole file puts back what the append had stored
  // by then and changes one byte only.
  Bytes changed = ReadFile(path);
  changed[kLanguageDriver] = '\x65';
  WriteFile(path, changed);
  table.CloseDBF();
  after = ReadFile(path);
  // The close must not write back the whole header as it was read at the open, or this byte would
  // return to its old value.
  EXPECT_EQ('\x65', after[kLanguageDriver]);
  EXPECT_EQ(3, testing_support::Fixed32At(after, 4));
  EXPECT_EQ(FixedDateBytes(), after.substr(1, 3));
  EXPECT_EQ(" Dan       \x1A", after.substr(after.size() - 12));
}

TEST(KVDBFTest, DroppingAnOpenTableWritesNothing) {
  TempDir dir;
  const Bytes original = BuildTable({Columns(2), {}});
  WriteFile(dir / "t.dbf", original);
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
  }
  // The date is written by CloseDBF, not on destruction, so an object dropped while open leaves
  // even those three bytes as they were.
  EXPECT_EQ(original, ReadFile(dir / "t.dbf"));
}

TEST(KVDBFTest, ColumnNamesComeBackByteForByte) {
  TempDir dir;
  TableLayout layout{{{"NAME", 'C', 20}, {"AGE", 'N', 3, 0, ' '}, {"ABCDEFGHIJK", 'D', 8}}, {}};
  const Bytes original = BuildTable(layout);
  WriteFile(dir / "t.dbf", original);
  // The second round reads what the first one's close left, so a name rewritten or padded
  // differently on the way would show.
  for (int round = 0; round < 2; ++round) {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
    // A name comes back as the full 11-byte field with its padding as stored: NAME brings seven
    // zeros, AGE eight spaces, and the third name fills the field with no terminator.
    EXPECT_EQ(std::wstring(L"NAME\0\0\0\0\0\0\0", 11), table.GetColName(1));
    EXPECT_EQ(L"AGE        ", table.GetColName(2));
    EXPECT_EQ(L"ABCDEFGHIJK", table.GetColName(3));
    EXPECT_EQ('C', table.GetColType(1));
    EXPECT_EQ('N', table.GetColType(2));
    EXPECT_EQ('D', table.GetColType(3));
    // The size reported is the column's width less one: 20 gives 19, 3 gives 2 and 8 gives 7.
    EXPECT_EQ(19, table.GetColSize(1));
    EXPECT_EQ(2, table.GetColSize(2));
    EXPECT_EQ(7, table.GetColSize(3));
    table.CloseDBF();
    EXPECT_EQ(original.substr(32), ReadFile(dir / "t.dbf").substr(32));
  }
}

TEST(KVDBFTest, ColumnQueriesOutOfRange) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"ONE", 'C', 1}, {"ZERO", 'N', 0}}, {}}));
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
  for (uint8_t c : {uint8_t{0}, uint8_t{3}, uint8_t{255}}) {
    EXPECT_EQ(L"", table.GetColName(c)) << int{c};
    EXPECT_EQ(0, table.GetColType(c)) << int{c};
    EXPECT_EQ(0, table.GetColSize(c)) << int{c};
  }
  EXPECT_EQ(0, table.GetColSize(1));  // a 1-byte column: the same 0 as out of range
  // Width 0 less one would fall below zero, which is reported as an exception instead of a wrapped
  // value. The type of the same column can still be read.
  EXPECT_THROW(table.GetColSize(2), std::overflow_error);
  EXPECT_EQ('N', table.GetColType(2));
}

TEST(KVDBFTest, TwoOpensAddTheirColumns) {
  TempDir dir;
  WriteFile(dir / "a.dbf", BuildTable({Columns(3), {}}));
  WriteFile(dir / "b.dbf", BuildTable({{{"OTHER", 'N', 5}, {"LAST", 'L', 1}}, {}}));
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "a.dbf")));
  table.CloseDBF();
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "b.dbf")));
  // The definitions of a.dbf survive its close and those of b.dbf follow them, 3 + 2 = 5, so the
  // first column of b.dbf is number 4.
  EXPECT_EQ(5, table.ColumnsCount());
  EXPECT_EQ(L"OTHER", table.GetColName(4).substr(0, 5));
  EXPECT_EQ('L', table.GetColType(5));
  table.CloseDBF();
}

TEST(KVDBFTest, SecondOpenWhileOpenIsRefused) {
  TempDir dir;
  WriteFile(dir / "a.dbf", BuildTable({Columns(3), {}}));
  WriteFile(dir / "b.dbf", BuildTable({Columns(1), {}}));
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "a.dbf")));
  // The refusal has to come before anything is taken from b.dbf: the name and the column count
  // stay those of a.dbf, where an added column would make 4.
  EXPECT_FALSE(table.OpenDBF(Wide(dir / "b.dbf")));
  EXPECT_EQ(Wide(dir / "a.dbf"), table.DatabaseName());
  EXPECT_EQ(3, table.ColumnsCount());
}

TEST(KVDBFTest, MoreThan255ColumnsIsAnError) {
  struct Case {
    const char* name;
    int held;  // columns the object holds from an earlier table
    Bytes bytes;
    bool overflow;
  };
  // The limit is on the columns held plus those read: 200 + 56 = 256 is too many, 200 + 55 = 255
  // is not. In a file of bare blocks the last is skipped unless a byte follows it, so 56 blocks
  // add 55 columns, and an appended x brings in the 56th.
  const Case cases[] = {
      {"256 columns", 0, BuildTable({Columns(256), {}}), true},
      {"256 blocks and a byte: the 256th block is read", 0, BlocksOnly(256) + "x", true},
      {"200 held and 56 columns", 200, BuildTable({Columns(56), {}}), true},
      {"200 held and 56 blocks and a byte", 200, BlocksOnly(56) + "x", true},
      {"200 held and 56 blocks: the last one is never read", 200, BlocksOnly(56), false},
      {"200 held and 55 columns", 200, BuildTable({Columns(55), {}}), false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    KVDBF table;
    if (c.held > 0) {
      WriteFile(dir / "held.dbf", BuildTable({Columns(c.held), {}}));
      ASSERT_TRUE(table.OpenDBF(Wide(dir / "held.dbf"))) << c.name;
      table.CloseDBF();
    }
    WriteFile(dir / "t.dbf", c.bytes);
    if (c.overflow) {
      EXPECT_THROW(table.OpenDBF(Wide(dir / "t.dbf")), std::overflow_error) << c.name;
      EXPECT_FALSE(table.IsDbfOpen()) << c.name;
      EXPECT_EQ(c.held, table.ColumnsCount()) << c.name;
    } else {
      EXPECT_TRUE(table.OpenDBF(Wide(dir / "t.dbf"))) << c.name;
      EXPECT_EQ(255, table.ColumnsCount()) << c.name;
    }
  }
}

TEST(KVDBFTest, RefusedOrFailedOpenChangesNothing) {
  TempDir dir;
  // The object holds two columns and a header that claims 3 records.
  WriteFile(dir / "held.dbf", BuildTable({{{"NAME", 'C', 4}, {"AGE", 'N', 3}}, {" Ann 42", " Bob 17", " Cid  5"}}));
  Bytes too_many = BuildTable({Columns(256), {}});
  // Each rejected file claims its own number of records, 7 or 9 against the 3 held, so a header
  // taken over before the refusal would show up in RowsCount.
  testing_support::PutFixed32(too_many, 4, 7);
  Bytes short_file = BuildTable({Columns(1), {}}).substr(0, 31);
  testing_support::PutFixed32(short_file, 4, 9);
  struct Case {
    const char* name;
    Bytes bytes;
    bool overflow;  // refused with std::overflow_error, else with false
  };
  const Case cases[] = {{"more than 255 columns", too_many, true}, {"shorter than 32 bytes", short_file, false}};
  for (const Case& c : cases) {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir / "held.dbf"))) << c.name;
    table.CloseDBF();
    WriteFile(dir / "t.dbf", c.bytes);
    if (c.overflow) {
      EXPECT_THROW(table.OpenDBF(Wide(dir / "t.dbf")), std::overflow_error) << c.name;
    } else {
      EXPECT_FALSE(table.OpenDBF(Wide(dir / "t.dbf"))) << c.name;
    }
    EXPECT_FALSE(table.IsDbfOpen()) << c.name;
    EXPECT_EQ(2, table.ColumnsCount()) << c.name;
    EXPECT_EQ(3, table.RowsCount()) << c.name;
    EXPECT_EQ(L"AGE", table.GetColName(2).substr(0, 3)) << c.name;
    // The object holds two columns, so a third name would be a leftover of the refused file.
    EXPECT_EQ(L"", table.GetColName(3)) << c.name;
  }
}

}  // namespace
