// A table through the whole class: created, filled, edited, marked,
// compacted, closed, and read back by a fresh object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVDBF.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::Fixed32At;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Wide;

TEST(KVDBFRoundTripTest, CreateFillEditCompactReopen) {
  TempDir dir;
  const std::wstring path = Wide(dir / "people.dbf");
  {
    KVDBF table;
    ASSERT_TRUE(table.AddColumn(L"NAME", 'C', 10));
    ASSERT_TRUE(table.AddColumn(L"AGE", 'N', 3));
    ASSERT_TRUE(table.AddColumn(L"CITY", 'C', 8));
    ASSERT_TRUE(table.CreateDBF(path));

    ASSERT_TRUE(table.AddRow(L"Ann       042Omsk"));
    ASSERT_TRUE(table.AddEmptyRows(3));
    ASSERT_TRUE(table.AddRow(L"Boris     017Kiev    and more than fits"));
    ASSERT_EQ(5, table.RowsCount());

    // The calls pad differently: ReplaceRowCols fills with zero bytes, ReplaceColumn with spaces,
    // and it sets the 7 of the numeric column to the right. The cells expected after reopening
    // depend on this.
    table.ReplaceRowCols({L"Вера", L"33", L"Omsk"}, 2);
    table.ReplaceColumn(3, 1, L"Gleb");
    table.ReplaceColumn(3, 2, L"7");
    table.ReplaceColumn(3, 3, L"Tver");
    table.ReplaceRow(4, L"Dmitry    120Pskov");
    table.ReplaceColumn(4, 2, L"99");

    table.DeleteRow(1);
    table.DeleteRow(3);
    table.DeleteRow(3, false);
    table.DeleteRow(5);
    EXPECT_TRUE(table.IsRowDeleted(1));
    EXPECT_FALSE(table.IsRowDeleted(3));

    // Rows 1 and 5 are marked; the mark on 3 was taken back. Compaction drops the marked two, so
    // the old rows 2, 3 and 4 become 1, 2 and 3, the numbers used from here on.
    table.Defrag();
    EXPECT_EQ(3, table.RowsCount());
    table.CloseDBF();
  }

  const Bytes file = ReadFile(dir / "people.dbf");
  const size_t header = 32 * 3 + 33, length = 1 + 10 + 3 + 8;
  // 129 bytes of header, three records of 22 and the end marker make 196. Leftover records past
  // the end marker would make the file longer.
  ASSERT_EQ(header + 3 * length + 1, file.size());
  EXPECT_EQ(3, Fixed32At(file, 4));
  EXPECT_EQ('\x1A', file.back());
  // Text went through the OEM code page: "В" is 0x82 in CP866.
  EXPECT_EQ('\x82', file[header + 1]);

  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(path));
  ASSERT_EQ(3, table.RowsCount());
  ASSERT_EQ(3, table.ColumnsCount());
  const std::vector<std::vector<std::wstring>> expected = {
      {L"Вера      ", L"33 ", L"Omsk    "},  // zero padding reads back as spaces
      {L"Gleb      ", L"  7", L"Tver    "},
      {L"Dmitry    ", L" 99", L"Pskov   "},
  };
  for (int32_t row = 1; row <= 3; ++row) {
    std::vector<std::wstring> cells;
    ASSERT_TRUE(table.GetRowCols(cells, row)) << row;
    EXPECT_EQ(expected[static_cast<size_t>(row - 1)], cells) << row;
    EXPECT_FALSE(table.IsRowDeleted(row)) << row;
  }
  EXPECT_EQ(L"Gleb        7Tver    ", table.GetRow(2));
  EXPECT_EQ(L" 99", table.GetColumn(3, 2));
  // GetColumn keeps the zero bytes that GetRowCols shows as spaces. The count of 10 is needed
  // because the literal would otherwise end at its first zero.
  EXPECT_EQ(std::wstring(L"Вера\0\0\0\0\0\0", 10), table.GetColumn(1, 1));
  table.CloseDBF();
}

}  // namespace
