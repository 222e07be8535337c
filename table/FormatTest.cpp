// The packed forms of the header and the descriptor, pinned byte by byte.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "table/Format.h"

namespace {

// The bytes run from 0xE0 to 0xFF, all different and none zero, so a field that is swapped, cut
// short or left out shows up against the zeroed output buffer.
TEST(FormatTest, HeaderRoundTripsEveryByte) {
  uint8_t bytes[dbf::kHeaderSize];
  std::iota(bytes, bytes + dbf::kHeaderSize, uint8_t{0xE0});
  const DbfHeader header = dbf::DecodeHeader(bytes);
  uint8_t again[dbf::kHeaderSize] = {};
  dbf::EncodeHeader(header, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
}

// A round trip alone would still pass if encoding and decoding shared the same wrong byte order;
// the literal bytes here rule that out. The count of -2 must come out as FE FF FF FF, and the
// fields not set here are expected as zeros.
TEST(FormatTest, HeaderFieldsAreLittleEndian) {
  DbfHeader header;
  header.Version = 3;
  header.UpdateDate = {126, 12, 22};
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

// Byte i holds 0x81 + i, so the type at offset 11 is 0x8C and the displacement at offset 12 takes
// 8D 8E 8F 90, lowest byte first. Its top bit is set, which also covers a negative value.
TEST(FormatTest, ColumnRoundTripsEveryByte) {
  uint8_t bytes[dbf::kDescriptorSize];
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

TEST(FormatTest, ColumnScan) {
  struct Case {
    const char* name;
    int64_t file_length;
    int limit;
    int terminator_block;  // the block whose first byte is 0x0D; -1 for none
    int64_t area;          // DescriptorAreaSize
    int blocks, columns;
    bool terminated, overflow;
  };
  // For 200 bytes the length allows 1 + (200 - 65) / 32 = 5 blocks, 160 bytes; a limit of 1 cuts
  // that to 2 blocks and a limit of 0 to one.
  const Case cases[] = {
      {"only the header: one block beyond the end is read", 32, 255, -1, 32, 1, 1, false, false},
      {"the terminator right after the header", 33, 255, 0, 32, 1, 0, true, false},
      {"two columns and no records: the length test stops the scan", 97, 255, 2, 64, 2, 2, false, false},
      {"two columns and a short record: still the length test", 107, 255, 2, 64, 2, 2, false, false},
      {"two columns, then the terminator", 200, 255, 2, 160, 3, 2, true, false},
      {"one block and one byte left after the first block", 97, 255, -1, 64, 2, 2, false, false},
      {"one byte short of that", 96, 255, -1, 32, 1, 1, false, false},
      {"a column past the limit", 200, 1, -1, 64, 2, 1, false, true},
      {"the terminator at the limit is no overflow", 200, 1, 1, 64, 2, 1, true, false},
      {"no room left, the terminator first", 200, 0, 0, 32, 1, 0, true, false},
      {"a long file: at most a block past the limit", 1 << 20, 255, -1, int64_t{256} * 32, 256, 255, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.area, dbf::DescriptorAreaSize(c.file_length, c.limit)) << c.name;
    // Filled with a byte that is not the terminator, so each block counts as a column unless one
    // is marked below.
    std::vector<uint8_t> area(static_cast<size_t>(c.area), 'A');
    // In the cases of 97 and 107 bytes with the terminator in block 2, the area ends at byte 64,
    // just where that block would start. The terminator is then not placed, and the scan must stop
    // by length with Terminated false.
    if (c.terminator_block >= 0 && c.terminator_block * int64_t{32} < c.area) {
      area[static_cast<size_t>(c.terminator_block) * 32] = dbf::kTerminator;
    }
    const dbf::ColumnScan scan = dbf::ScanColumns(area.data(), c.file_length, c.limit);
    EXPECT_EQ(c.blocks, scan.Blocks) << c.name;
    EXPECT_EQ(c.columns, scan.Columns) << c.name;
    EXPECT_EQ(c.terminated, scan.Terminated) << c.name;
    EXPECT_EQ(c.overflow, scan.Overflow) << c.name;
  }
}

}  // namespace
