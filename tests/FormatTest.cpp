// The packed forms of the header and the descriptor, pinned byte by byte.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "../table/Format.h"

namespace {

// The bytes count up from 0xE0, so each differs from its neighbours, and a field that is dropped,
// swapped or cut short in either direction shows in the comparison.
TEST(FormatTest, HeaderRoundTripsEveryByte) {
  uint8_t bytes[dbf::kHeaderSize];
  std::iota(bytes, bytes + dbf::kHeaderSize, uint8_t{0xE0});
  const DbfHeader header = dbf::DecodeHeader(bytes);
  uint8_t again[dbf::kHeaderSize] = {};
  dbf::EncodeHeader(header, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
}

TEST(FormatTest, HeaderFieldsAreLittleEndian) {
  DbfHeader header;
  header.Version = 3;
  header.UpdateDate = {126, 12, 22};
  // The negative count pins the two's complement form, low byte first: -2 becomes FE FF FF FF, and
  // the record length 0x1234 becomes 34 12.
  header.RecordCount = -2;
  header.HeaderLength = 97;
  header.RecordLength = 0x1234;
  header.LanguageDriver = 0x65;
  uint8_t bytes[dbf::kHeaderSize] = {};
  dbf::EncodeHeader(header, bytes);
  const uint8_t expected[dbf::kHeaderSize] = {3, 126, 12, 22, 0xFE, 0xFF, 0xFF, 0xFF, 97, 0, 0x34, 0x12, 0, 0,    0, 0,
                                              0, 0,   0,  0,  0,    0,    0,    0,    0,  0, 0,    0,    0, 0x65, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof bytes));
}

TEST(FormatTest, ColumnRoundTripsEveryByte) {
  uint8_t bytes[dbf::kDescriptorSize];
  // Offset n holds 0x81 + n, so each expected value names its place: the type 0x8C sits at offset
  // 11, and offsets 12 to 15 hold 8D 8E 8F 90, read low byte first as 0x908F8E8D.
  std::iota(bytes, bytes + dbf::kDescriptorSize, uint8_t{0x81});
  const DbfColumn column = dbf::DecodeColumn(bytes);
  EXPECT_EQ(0x8C, column.FieldType);
  EXPECT_EQ(static_cast<int32_t>(0x908F8E8Du), column.Displacement);
  EXPECT_EQ(0x91, column.Length);
  EXPECT_EQ(0x92, column.DecimalCount);
  uint8_t again[dbf::kDescriptorSize] = {};
  dbf::EncodeColumn(column, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
}

TEST(FormatTest, DateBytes) {
  struct Case {
    int year, month, day;
    std::array<uint8_t, 3> bytes;
  };
  // The rows fit the last two digits of the year plus 100: 1999 gives 199, not 99, and 2000 gives
  // 100.
  const Case cases[] = {
      {2012, 2, 29, {112, 2, 29}},
      {1999, 12, 31, {199, 12, 31}},
      {2000, 1, 1, {100, 1, 1}},
      {2026, 12, 22, {126, 12, 22}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bytes, dbf::DateBytes(c.year, c.month, c.day)) << c.year;
  }
}

}  // namespace
