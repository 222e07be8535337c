// Appending, replacing and marking records, checked on the file's bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::Fixed32At;
using testing_support::PutFixed16;
using testing_support::ReadFile;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// Columns of 10 and 5 bytes: HeaderLength 97, RecordLength 16.
TableLayout TwoRecords() { return {{{"NAME", 'C', 10}, {"CODE", 'C', 5}}, {" Ann       00001", "*Bob       00002"}}; }

// The 32-byte header, two 32-byte column descriptors and one terminator byte: 32 + 64 + 1 = 97.
constexpr size_t kFirstRecord = 97;
// Offset 129, which holds the end marker of the two-record table. An append starts here and
// overwrites that marker, so the file grows by the record bytes alone.
constexpr size_t kAfterTwo = 97 + 2 * 16;

// A table file in a temporary folder, opened.
class KVDBFWriteTest : public ::testing::Test {
 protected:
  // Must run before table_ is used. OpenDBF refuses an object that already has a file, so a test
  // that calls this twice has to close in between.
  void Open(const Bytes& bytes) {
    original_ = bytes;
    WriteFile(dir_ / "t.dbf", bytes);
    ASSERT_TRUE(table_.OpenDBF(Wide(dir_ / "t.dbf")));
  }
  // Reads the file while table_ still holds it open, so the tests see what each write put there by
  // itself. Closing first would stamp today's date into header bytes 1..3 and spoil comparisons
  // with original_.
  Bytes Now() const { return ReadFile(dir_ / "t.dbf"); }

  // Declared before table_, so it is destroyed after it: the table releases its file before the
  // folder object goes.
  TempDir dir_;
  Bytes original_;
  KVDBF table_;
};

// The file grows from 130 to 146 bytes: the record takes 129..144 and the new marker 145.
TEST_F(KVDBFWriteTest, AddRowWritesRecordMarkerAndHeader) {
  Open(BuildTable(TwoRecords()));
  ASSERT_TRUE(table_.AddRow(L"xyz", false));
  const Bytes after = Now();
  ASSERT_EQ(kAfterTwo + 16 + 1, after.size());
  EXPECT_EQ(" xyz            ", after.substr(kAfterTwo, 16));
  EXPECT_EQ('\x1A', after[145]);
  EXPECT_EQ(3, Fixed32At(after, 4));
  EXPECT_EQ(3, table_.RowsCount());
  // The date and every other header byte stay as they were.
  EXPECT_EQ(original_.substr(0, 4), after.substr(0, 4));
  // Starts behind the record count in bytes 4..7 and stops before offset 129, so it covers the
  // rest of the header, the descriptors and both old records, but not the overwritten marker.
  EXPECT_EQ(original_.substr(8, kAfterTwo - 8), after.substr(8, kAfterTwo - 8));
}

// The data length is 15, so the 20 characters lose their last five. The Cyrillic letter is one
// byte in both code pages, C6 in ANSI and 86 in OEM, which shows whether the second conversion
// ran. These bytes need code page 1251 as the ANSI one.
TEST_F(KVDBFWriteTest, AddRowFitsTextToTheRecord) {
  Open(BuildTable(TwoRecords()));
  ASSERT_TRUE(table_.AddRow(L"0123456789abcdefghij", false));
  ASSERT_TRUE(table_.AddRow(L"\u0416"));  // UseOEM left out: CP866
  ASSERT_TRUE(table_.AddRow(L"\u0416", false));
  const Bytes after = Now();
  // Each append replaces the marker left by the one before, so three records add 48 bytes and a
  // single marker remains at the end.
  ASSERT_EQ(kAfterTwo + 3 * size_t{16} + 1, after.size());
  EXPECT_EQ(" 0123456789abcde", after.substr(kAfterTwo, 16));
  EXPECT_EQ(" \x86              ", after.substr(kAfterTwo + 16, 16));
  EXPECT_EQ(" \xC6              ", after.substr(kAfterTwo + 32, 16));
  EXPECT_EQ('\x1A', after.back());
  EXPECT_EQ(5, Fixed32At(after, 4));
}

// A blank record is spaces throughout, its flag byte included, so it counts as live. Two of them
// fill 129..160 and the marker follows at 161.
TEST_F(KVDBFWriteTest, AddEmptyRowsWritesBlankRecords) {
  Open(BuildTable(TwoRecords()));
  ASSERT_TRUE(table_.AddEmptyRows(2));
  const Bytes after = Now();
  ASSERT_EQ(162u, after.size());
  EXPECT_EQ(Bytes(32, ' '), after.substr(kAfterTwo, 32));
  EXPECT_EQ('\x1A', after[161]);
  EXPECT_EQ(4, Fixed32At(after, 4));
  EXPECT_EQ(4, table_.RowsCount());
  EXPECT_EQ(original_.substr(0, 4), after.substr(0, 4));
}

// 1,600,000 blanks go out as one piece of 1,048,576 bytes and one of 551,424. A wrong offset for
// the second piece would leave a gap or an overlap that the full comparison below shows.
TEST_F(KVDBFWriteTest, AddEmptyRowsBeyondOneWritePiece) {
  Open(BuildTable(TwoRecords()));
  const int32_t count = 100000;  // 1.6 MB of blanks
  ASSERT_TRUE(table_.AddEmptyRows(count));
  const Bytes after = Now();
  ASSERT_EQ(kAfterTwo + size_t{count} * 16 + 1, after.size());
  EXPECT_EQ(Bytes(size_t{count} * 16, ' '), after.substr(kAfterTwo, size_t{count} * 16));
  EXPECT_EQ('\x1A', after.back());
  EXPECT_EQ(count + 2, Fixed32At(after, 4));
}

// Without the marker the file is exactly 129 bytes long, and both appends require at least 130.
// This is an ordinary refusal, so they return false instead of throwing.
TEST_F(KVDBFWriteTest, AppendsNeedAByteAfterTheLastRecord) {
  TableLayout layout = TwoRecords();
  layout.end_marker = false;
  Open(BuildTable(layout));
  EXPECT_FALSE(table_.AddRow(L"xyz", false));
  EXPECT_FALSE(table_.AddEmptyRows(1));
  EXPECT_EQ(original_, Now());
  EXPECT_EQ(2, table_.RowsCount());
}

// The append writes 17 bytes at 129..145 of a 159-byte file. It neither shortens the file nor
// touches the 13 bytes behind the new marker.
TEST_F(KVDBFWriteTest, AppendsOverTrailingBytes) {
  // Whatever byte follows the last record makes room for an append.
  Bytes bytes = BuildTable(TwoRecords());
  bytes.back() = 'Q';
  bytes += "tail of an older, longer file";
  Open(bytes);
  ASSERT_TRUE(table_.AddRow(L"", false));
  const Bytes after = Now();
  ASSERT_EQ(bytes.size(), after.size());
  EXPECT_EQ(Bytes(16, ' ') + '\x1A', after.substr(kAfterTwo, 17));
  EXPECT_EQ(bytes.substr(kAfterTwo + 17), after.substr(kAfterTwo + 17));
}

TEST_F(KVDBFWriteTest, AppendErrorsComeBeforeAnyWrite) {
  Open(BuildTable(TwoRecords()));
  EXPECT_FALSE(table_.AddEmptyRows(0));
  EXPECT_THROW(table_.AddEmptyRows(-1), std::invalid_argument);
  // The sign is tested before Count is multiplied or subtracted from the limit, so even the
  // smallest value gets the same exception as -1.
  EXPECT_THROW(table_.AddEmptyRows(std::numeric_limits<int32_t>::min()), std::invalid_argument);
  // 16 * 134217728 is 2^31, one byte past a signed 32-bit size.
  EXPECT_THROW(table_.AddEmptyRows(134217728), std::overflow_error);
  EXPECT_EQ(original_, Now());
  EXPECT_EQ(2, table_.RowsCount());
}

// Two more records overflow from either claim, since both exceed 2^31 - 1 - 2. The file is far
// shorter than the claim, so getting an exception and not false also shows that the count is
// tested before the file length.
TEST_F(KVDBFWriteTest, AppendsRefuseARecordCountThatWouldOverflow) {
  for (int32_t claim : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() - 1}) {
    TableLayout layout = TwoRecords();
    layout.record_count = claim;
    layout.record_length = 1;
    const Bytes bytes = BuildTable(layout);
    WriteFile(dir_ / "big.dbf", bytes);
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir_ / "big.dbf")));
    // AddRow adds just one, so only the highest claim overflows it. From one below, the count
    // would still fit and the short file would make it return false.
    if (claim == std::numeric_limits<int32_t>::max()) {
      EXPECT_THROW(table.AddRow(L"x", false), std::overflow_error);
    }
    EXPECT_THROW(table.AddEmptyRows(2), std::overflow_error) << claim;
    EXPECT_EQ(bytes, ReadFile(dir_ / "big.dbf")) << claim;
    EXPECT_EQ(claim, table.RowsCount());
  }
}

// The file length check cannot catch these: a count of -1 puts the end at 97 - 16 = 81 and -6 puts
// it at 97 - 96 = 1, both well within the file. An append there would overwrite descriptors or
// header fields, hence the separate test of the sign.
TEST_F(KVDBFWriteTest, AppendsRefuseANegativeRecordCount) {
  // Behind a negative count the end position lies inside the header.
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*append)(KVDBF&);
  };
  const Case cases[] = {
      {"AddRow", [](KVDBF& t) { return t.AddRow(L"xyz", false); }},
      {"AddEmptyRows", [](KVDBF& t) { return t.AddEmptyRows(1); }},
  };
  for (const int32_t claim : {-1, -6, std::numeric_limits<int32_t>::min()}) {
    for (const Case& c : cases) {
      Bytes bytes = BuildTable(TwoRecords());
      // Bytes 4..7 hold the record count, low byte first.
      testing_support::PutFixed32(bytes, 4, claim);
      WriteFile(dir_ / "negative.dbf", bytes);
      KVDBF table;
      ASSERT_TRUE(table.OpenDBF(Wide(dir_ / "negative.dbf")));
      EXPECT_THROW(c.append(table), std::invalid_argument) << c.name << " " << claim;
      EXPECT_EQ(bytes, ReadFile(dir_ / "negative.dbf")) << c.name << " " << claim;
      EXPECT_EQ(claim, table.RowsCount()) << c.name << " " << claim;
    }
  }
}

TEST_F(KVDBFWriteTest, AppendsToRecordsOfFlagOnly) {
  // A single column of width 0: RecordLength 1, no data bytes.
  TableLayout layout{{{"NAME", 'C', 0}}, {" ", "*"}};
  Open(BuildTable(layout));
  ASSERT_TRUE(table_.AddRow(L"ignored", false));
  ASSERT_TRUE(table_.AddEmptyRows(2));
  // Returns without writing, because a record of length 1 has no data bytes.
  table_.ReplaceRow(1, L"ignored", false);
  layout.records = {" ", "*", " ", " ", " "};
  // Comparing with a table built from five records checks the new count in the header and the
  // moved end marker as well as the flags.
  EXPECT_EQ(BuildTable(layout), Now());
}

TEST_F(KVDBFWriteTest, AppendsRefuseRecordsTooShortForAFlag) {
  for (int16_t length : {int16_t{0}, int16_t{-16}}) {
    Bytes bytes = BuildTable(TwoRecords());
    // Bytes 10..11 hold the record length; the records themselves stay 16 bytes apart in the file.
    PutFixed16(bytes, 10, length);
    Open(bytes);
    EXPECT_FALSE(table_.AddRow(L"x", false)) << length;
    EXPECT_FALSE(table_.AddEmptyRows(1)) << length;
    EXPECT_EQ(original_, Now()) << length;
    // Needed before the next pass can open its file. It comes after the comparison because closing
    // stamps the date.
    table_.CloseDBF();
  }
}

// Row 1 and column 1 lie within the counts kept from the closed table, so the range checks that
// would return quietly are passed and each call gets as far as needing the file.
TEST(KVDBFWriteWithoutFileTest, OperationsPastTheirGuardsThrow) {
  KVDBF table;
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable(TwoRecords()));
  ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
  table.CloseDBF();
  // Header and columns outlive the close.
  EXPECT_THROW(table.AddRow(L"x"), std::system_error);
  EXPECT_THROW(table.AddEmptyRows(1), std::system_error);
  EXPECT_THROW(table.ReplaceRow(1, L"x"), std::system_error);
  EXPECT_THROW(table.ReplaceRowCols({L"x"}, 1), std::system_error);
  EXPECT_THROW(table.ReplaceColumn(1, 1, L"x"), std::system_error);
  EXPECT_THROW(table.DeleteRow(1), std::system_error);
  EXPECT_THROW(table.Defrag(), std::system_error);
  EXPECT_EQ(2, table.RowsCount());
}

TEST(KVDBFWriteWithoutFileTest, AFreshObjectHasNoFileToAppendToOrCompact) {
  // Its header is all zeros, record length included: no file is a file
  // error before a record length is looked at.
  KVDBF table;
  EXPECT_THROW(table.AddRow(L"x"), std::system_error);
  EXPECT_THROW(table.AddEmptyRows(1), std::system_error);
  EXPECT_THROW(table.Defrag(), std::system_error);
  // A count of 0 is refused before the file is asked for, so this one does not throw.
  EXPECT_FALSE(table.AddEmptyRows(0));
  EXPECT_EQ(0, table.RowsCount());
}

// Record 2 starts out marked deleted and must keep its '*'. In record 1 the text is cut to 15
// characters before conversion, so the Cyrillic letter at the end never reaches the file.
TEST_F(KVDBFWriteTest, ReplaceRowKeepsFlagAndNeverSpills) {
  Open(BuildTable(TwoRecords()));
  table_.ReplaceRow(2, L"new", false);
  table_.ReplaceRow(1, L"0123456789abcdefghij\u0416", false);
  Bytes expected = original_;
  expected.replace(kFirstRecord, 16, " 0123456789abcde");
  expected.replace(kFirstRecord + 16, 16, "*new            ");
  EXPECT_EQ(expected, Now());

  table_.ReplaceRow(1, L"\u0416");  // UseOEM left out
  expected.replace(kFirstRecord, 16, " \x86              ");
  EXPECT_EQ(expected, Now());
}

TEST_F(KVDBFWriteTest, ReplaceColumnPadsByType) {
  Open(BuildTable({{{"NUM", 'N', 3}, {"CHR", 'C', 3}, {"DAT", 'D', 4}, {"NIL", 'C', 0}, {"END", 'C', 2}},
                   {" aaabbbccccdd", " eeefffgggghh"}}));
  struct Case {
    int32_t row, col;
    std::wstring value;
    bool use_oem;
    size_t offset;  // of the cell in the file; 0 when nothing changes
    Bytes cell;
  };
  // Five descriptors make the header 32 + 160 + 1 = 193 bytes, and a record is 1 + 3 + 3 + 4 + 0 +
  // 2 = 13. The data of record 2 therefore starts at 207, and its cells at 0, 3, 6, 10 and 10 from
  // there.
  const size_t second = 193 + 13 + 1;  // data start of record 2
  const Case cases[] = {
      {2, 1, L"7", false, second, "  7"},
      {2, 2, L"7", false, second + 3, "7  "},
      {2, 3, L"7", false, second + 6, "   7"},
      {2, 1, L"12345", false, second, "123"},
      {2, 2, L"12345", false, second + 3, "123"},
      {2, 5, L"\u0416", true, second + 10, "\x86 "},
      {2, 5, L"\u0416", false, second + 10, "\xC6 "},
      {1, 2, L"", false, 193 + 4, "   "},
      // A zero byte in the value stops the conversion and stays.
      {1, 5, std::wstring(L"\u0416\0", 2), true, 193 + 11, Bytes("\x86\0", 2)},
      {2, 4, L"x", false, 0, ""},  // a cell of width 0 holds nothing
      {0, 1, L"x", false, 0, ""},
      {3, 1, L"x", false, 0, ""},
      {1, 0, L"x", false, 0, ""},
      {1, 6, L"x", false, 0, ""},
      {-1, 1, L"x", false, 0, ""},
  };
  for (const Case& c : cases) {
    // Read again for each case because the cases share one file and build on each other's changes.
    const Bytes before = Now();
    table_.ReplaceColumn(c.row, c.col, c.value, c.use_oem);
    Bytes expected = before;
    if (c.offset != 0) expected.replace(c.offset, c.cell.size(), c.cell);
    EXPECT_EQ(expected, Now()) << c.row << "/" << c.col;
  }
}

// Short cells are filled with zero bytes here, unlike in ReplaceColumn, which uses spaces. Only as
// many cells as the array has elements are written.
TEST_F(KVDBFWriteTest, ReplaceRowColsPadsWithZerosAndKeepsTheRest) {
  Open(BuildTable({{{"A", 'C', 4}, {"B", 'N', 3}, {"C", 'C', 2}}, {" aaaabbbcc", "*ddddeeeff"}}));
  // The header is 32 + 96 + 1 = 129 bytes and a record 1 + 4 + 3 + 2 = 10.
  const size_t first = 129, second = 139;

  table_.ReplaceRowCols({L"x"}, 2, false);
  Bytes expected = original_;
  expected.replace(second + 1, 4, Bytes("x\0\0\0", 4));
  EXPECT_EQ(expected, Now());

  // Conversion after the padding: it stops at the first zero byte, and the
  // padding zeros stay zeros.
  table_.ReplaceRowCols({L"\u0416", L"123456", L"\u0416\u0416"}, 1);
  // Cells are converted one at a time, so the zeros in the first do not keep the third from being
  // converted. The literal is split after the zeros because "\0" directly followed by "12" would
  // read as one octal escape.
  expected.replace(first + 1, 9,
                   Bytes("\x86\0\0\0"
                         "123"
                         "\x86\x86",
                         9));
  EXPECT_EQ(expected, Now());

  table_.ReplaceRowCols({L"p", L"q", L"r", L"beyond the last column"}, 2, false);
  // The fourth element has no column and is ignored; 4 + 3 + 2 = 9 bytes are written and the '*'
  // before them stays.
  expected.replace(second + 1, 9, Bytes("p\0\0\0q\0\0r\0", 9));
  EXPECT_EQ(expected, Now());

  for (int32_t row : {0, 3, -1}) table_.ReplaceRowCols({L"zzzz"}, row, false);
  // An empty array gives a total width of 0, which returns before anything is written.
  table_.ReplaceRowCols({}, 1, false);
  EXPECT_EQ(expected, Now());
}

// The width-0 column still uses up its element of the array, so "yy" lands in the third column and
// not in the second.
TEST_F(KVDBFWriteTest, ReplaceRowColsSkipsWidthZeroColumns) {
  Open(BuildTable({{{"A", 'C', 2}, {"Z", 'C', 0}, {"B", 'C', 2}}, {" aabb"}}));
  table_.ReplaceRowCols({L"x", L"ignored", L"yy"}, 1, false);
  Bytes expected = original_;
  expected.replace(130, 4, Bytes("x\0yy", 4));
  EXPECT_EQ(expected, Now());
}

// A record has 4 data bytes here. Both cells need 3 + 2 = 5, and so does the second cell counted
// from the data start, so they are refused; the first cell alone needs 3 and fits.
TEST_F(KVDBFWriteTest, CellWritesStayInsideTheirRecord) {
  // A lying header: columns of 3 and 2 bytes in records of 5 bytes, flag
  // included, so the second column would end on the next record's flag.
  // Records start at 97, 102 and 107.
  TableLayout layout{{{"A", 'C', 3}, {"B", 'C', 2}}, {" abcd", " efgh", " ijkl"}};
  layout.record_length = 5;
  struct Case {
    const char* name;
    void (*write)(KVDBF&);
    bool refused;
    size_t offset;  // of the bytes written when not refused
    Bytes written;
  };
  const Case cases[] = {
      {"both cells",
       [](KVDBF& t) {
         t.ReplaceRowCols({L"xyz", L"pq"}, 1, false);
       },
       true, 0, ""},
      {"both cells, last record",
       [](KVDBF& t) {
         // The last record has no neighbour, but its fifth data byte would fall on the end marker
         // at 112.
         t.ReplaceRowCols({L"xyz", L"pq"}, 3, false);
       },
       true, 0, ""},
      {"the second cell", [](KVDBF& t) { t.ReplaceColumn(1, 2, L"pq", false); }, true, 0, ""},
      {"the first cell alone", [](KVDBF& t) { t.ReplaceRowCols({L"xyz"}, 1, false); }, false, 98, "xyz"},
      {"the first cell", [](KVDBF& t) { t.ReplaceColumn(2, 1, L"xy", false); }, false, 103, "xy "},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ / "lying.dbf", BuildTable(layout));
    const Bytes before = ReadFile(dir_ / "lying.dbf");
    // A new object for each case, since OpenDBF adds the file's columns to those already held. Its
    // destructor releases the file without writing, so the date stays unstamped.
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir_ / "lying.dbf"))) << c.name;
    Bytes expected = before;
    if (c.refused) {
      EXPECT_THROW(c.write(table), std::out_of_range) << c.name;
    } else {
      c.write(table);
      expected.replace(c.offset, c.written.size(), c.written);
    }
    EXPECT_EQ(expected, ReadFile(dir_ / "lying.dbf")) << c.name;
  }

  // Records that claim no more than their flag hold no cell at all.
  for (const int16_t length : {int16_t{1}, int16_t{0}, int16_t{-5}}) {
    Bytes before = BuildTable(layout);
    PutFixed16(before, 10, length);
    WriteFile(dir_ / "lying.dbf", before);
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir_ / "lying.dbf"))) << length;
    // The data length counts as 0 for all three lengths, so a 3-byte cell is refused with an
    // exception. It is not treated as nothing to write, as a column of width 0 is.
    EXPECT_THROW(table.ReplaceColumn(1, 1, L"x", false), std::out_of_range) << length;
    EXPECT_THROW(table.ReplaceRowCols({L"x"}, 1, false), std::out_of_range) << length;
    EXPECT_EQ(before, ReadFile(dir_ / "lying.dbf")) << length;
  }
}

TEST_F(KVDBFWriteTest, RecordChangesNeedAColumn) {
  // No descriptor: the first block is the terminator.
  TableLayout layout{{}, {" abc", " def"}};
  // With no columns to add up, the length is given outright: the flag and three data bytes.
  layout.record_length = 4;
  Open(BuildTable(layout));
  ASSERT_EQ(0, table_.ColumnsCount());
  table_.ReplaceRow(1, L"xyz", false);
  table_.ReplaceRowCols({L"xyz"}, 1, false);
  table_.ReplaceColumn(1, 1, L"xyz", false);
  EXPECT_EQ(original_, Now());
  // The deletion mark needs none.
  table_.DeleteRow(2);
  Bytes expected = original_;
  // The header is 32 bytes plus the terminator, so record 2 and its flag start at 37.
  expected[33 + 4] = '*';
  EXPECT_EQ(expected, Now());
}

TEST_F(KVDBFWriteTest, DeleteRowSetsAndClearsTheMark) {
  Open(BuildTable(TwoRecords()));
  table_.DeleteRow(1, true);
  // Clearing restores the original file because record 1 was live to begin with.
  table_.DeleteRow(1, false);
  EXPECT_EQ(original_, Now());

  table_.DeleteRow(1);
  Bytes expected = original_;
  expected[kFirstRecord] = '*';
  EXPECT_EQ(expected, Now());

  for (int32_t row : {0, 3, -1, std::numeric_limits<int32_t>::min()}) table_.DeleteRow(row);
  EXPECT_EQ(expected, Now());
}

TEST_F(KVDBFWriteTest, DeleteRowFalseSetsALiveFlagWhateverWasThere) {
  TableLayout layout = TwoRecords();
  // The explicit length of 16 keeps the leading zero byte, which would otherwise end the string at
  // once.
  layout.records = {Bytes("\0Ann       00001", 16), "XBob       00002"};
  Open(BuildTable(layout));
  // The flag byte is written without being read first, so a zero or an 'X' becomes a space just as
  // '*' would.
  table_.DeleteRow(1, false);
  table_.DeleteRow(2, false);
  Bytes expected = original_;
  expected[kFirstRecord] = ' ';
  expected[kFirstRecord + 16] = ' ';
  EXPECT_EQ(expected, Now());
}

}  // namespace
