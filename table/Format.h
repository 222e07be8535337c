// Constants of the dBASE III table format and the packed little-endian
// form of its header and column descriptors. The layout is described in
// doc/table_format.md.

#ifndef ZENTROVA_TABLE_FORMAT_H_
#define ZENTROVA_TABLE_FORMAT_H_

#include <array>
#include <cstdint>

#include "KVDBF.h"

namespace dbf {

constexpr int kHeaderSize = 32;            // bytes of the table header
constexpr int kDescriptorSize = 32;        // bytes of one column descriptor
constexpr int kMaxColumns = 255;           // columns one table object holds
constexpr int kNameSize = 11;              // bytes of a column name
constexpr uint8_t kTerminator = 0x0D;      // first byte of the block after the last descriptor
constexpr uint8_t kEndMarker = 0x1A;       // byte after the last record
constexpr uint8_t kLiveFlag = 0x20;        // deletion flag of a live record
constexpr uint8_t kDeletedFlag = 0x2A;     // deletion flag of a record marked as deleted
constexpr uint8_t kVersion = 3;            // version byte of created tables
constexpr uint8_t kLanguageDriver = 0x65;  // language driver of code page 866
constexpr uint8_t kCharacterType = 'C';    // the one column type that changes behaviour
constexpr int kRecordCountOffset = 4;      // offset of the header's record count
constexpr int kHeaderLengthOffset = 8;     // offset of the header's header length
constexpr int kRecordLengthOffset = 10;    // offset of the header's record length
constexpr int kLanguageDriverOffset = 29;  // offset of the header's language driver
constexpr int kTypeOffset = 11;            // offset of a column's type within its descriptor
constexpr int kWidthOffset = 16;           // offset of a column's width within its descriptor

// The three UpdateDate bytes of a calendar date: 100 + the year's last two
// digits, the month, the day.
std::array<uint8_t, 3> DateBytes(int year, int month, int day);

// Where the scan for column descriptors stopped; see "Finding the columns"
// in doc/table_format.md.
struct ColumnScan {
  int Blocks = 0;           // blocks read: the columns, and the terminator or the column past the limit
  int Columns = 0;          // of them, the columns counted
  bool Terminated = false;  // the last block read is the terminator
  bool Overflow = false;    // the last block read is a column past the limit
};

// The most bytes the scan reads after the header of a file of file_length
// bytes that may hold limit more columns: whole blocks, some of them
// possibly beyond the end of the file.
int64_t DescriptorAreaSize(int64_t file_length, int limit);

// Scans area, the DescriptorAreaSize(file_length, limit) bytes after the
// header (zero beyond the end of the file), for at most limit columns.
ColumnScan ScanColumns(const uint8_t* area, int64_t file_length, int limit);

void EncodeHeader(const DbfHeader& header, uint8_t* out);
DbfHeader DecodeHeader(const uint8_t* in);
void EncodeColumn(const DbfColumn& column, uint8_t* out);
DbfColumn DecodeColumn(const uint8_t* in);

inline void EncodeFixed32(uint8_t* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

inline int32_t DecodeFixed32(const uint8_t* in) {
  return static_cast<int32_t>(static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                              (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24));
}

inline void EncodeFixed16(uint8_t* out, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

inline int16_t DecodeFixed16(const uint8_t* in) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}

}  // namespace dbf

#endif  // ZENTROVA_TABLE_FORMAT_H_
