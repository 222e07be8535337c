/*
 * Converts table headers and column descriptors between structs and their 32-byte disk form, and
 * finds where the descriptors end. A reader gets the number of bytes to load from
 * DescriptorAreaSize, then passes that buffer to ScanColumns with the same file length and limit,
 * since the scan recomputes the block count from them. The encoders and decoders mirror each other
 * byte for byte, reserved bytes included, and do no validation.
 */
#include "table/Format.h"

#include <algorithm>

namespace dbf {

// The century is lost: 1924 and 2024 both give 124.
std::array<uint8_t, 3> DateBytes(int year, int month, int day) {
  return {static_cast<uint8_t>(100 + year % 100), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
}

int64_t DescriptorAreaSize(int64_t file_length, int limit) {
  // Block k (from 0) is read when it is the first, or when at least a block
  // and a byte remain after block k - 1.
  int64_t blocks = 1;
  // A 96-byte file gives 1 block, a 97-byte one 1 + (97 - 65) / 32 = 2.
  if (file_length >= kHeaderSize + kDescriptorSize + 1) {
    blocks += (file_length - kHeaderSize - kDescriptorSize - 1) / kDescriptorSize;
  }
  // The extra block leaves room for the terminator, or the column that proves an overflow, after
  // limit columns.
  return std::min<int64_t>(blocks, int64_t{limit} + 1) * kDescriptorSize;
}

ColumnScan ScanColumns(const uint8_t* area, int64_t file_length, int limit) {
  ColumnScan scan;
  const int64_t blocks = DescriptorAreaSize(file_length, limit) / kDescriptorSize;
  while (scan.Blocks < blocks) {
    const uint8_t first = area[static_cast<size_t>(scan.Blocks) * kDescriptorSize];
    ++scan.Blocks;
    // Tested before the limit, so exactly limit columns followed by a terminator do not overflow.
    // If the blocks run out first, both flags stay false.
    if (first == kTerminator) {
      scan.Terminated = true;
      break;
    }
    if (scan.Columns == limit) {
      scan.Overflow = true;
      break;
    }
    ++scan.Columns;
  }
  return scan;
}

void EncodeHeader(const DbfHeader& header, uint8_t* out) {
  out[0] = header.Version;
  std::copy(header.UpdateDate.begin(), header.UpdateDate.end(), out + 1);
  EncodeFixed32(out + kRecordCountOffset, header.RecordCount);
  EncodeFixed16(out + kHeaderLengthOffset, header.HeaderLength);
  EncodeFixed16(out + kRecordLengthOffset, header.RecordLength);
  std::copy(header.Reserved12.begin(), header.Reserved12.end(), out + 12);
  out[28] = header.Reserved28;
  out[kLanguageDriverOffset] = header.LanguageDriver;
  std::copy(header.Reserved30.begin(), header.Reserved30.end(), out + 30);
}

DbfHeader DecodeHeader(const uint8_t* in) {
  DbfHeader header;
  header.Version = in[0];
  std::copy(in + 1, in + 4, header.UpdateDate.begin());
  header.RecordCount = DecodeFixed32(in + kRecordCountOffset);
  // DecodeFixed16 is signed: stored bytes 00 80 come back as -32768.
  header.HeaderLength = DecodeFixed16(in + kHeaderLengthOffset);
  header.RecordLength = DecodeFixed16(in + kRecordLengthOffset);
  std::copy(in + 12, in + 28, header.Reserved12.begin());
  header.Reserved28 = in[28];
  header.LanguageDriver = in[kLanguageDriverOffset];
  std::copy(in + 30, in + 32, header.Reserved30.begin());
  return header;
}

void EncodeColumn(const DbfColumn& column, uint8_t* out) {
  std::copy(column.Name.begin(), column.Name.end(), out);
  out[kTypeOffset] = column.FieldType;
  EncodeFixed32(out + 12, column.Displacement);
  out[kWidthOffset] = column.Length;
  out[17] = column.DecimalCount;
  std::copy(column.Reserved18.begin(), column.Reserved18.end(), out + 18);
}

DbfColumn DecodeColumn(const uint8_t* in) {
  DbfColumn column;
  // All 11 bytes are copied, whatever follows a zero byte in the name included.
  std::copy(in, in + 11, column.Name.begin());
  column.FieldType = in[kTypeOffset];
  column.Displacement = DecodeFixed32(in + 12);
  column.Length = in[kWidthOffset];
  column.DecimalCount = in[17];
  std::copy(in + 18, in + 32, column.Reserved18.begin());
  return column;
}

}  // namespace dbf
