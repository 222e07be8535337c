// Compaction: removes the records whose flag is not a live flag, moving the
// live ones down in place, then writes the new record count and end marker
// and shortens the file.
//
// Memory stays bounded whatever the table's size: records are read in
// chunks of about a megabyte, the live ones of a chunk are packed together
// and written at the next free place. Writing happens only below the
// reading position, so no record is overwritten before it has been read,
// and every live record stays in the file, at its old place or its new one,
// until the last move is done. The record count, the end marker and the
// file's length change only after that.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "KVDBF.h"
#include "platform/Env.h"
#include "table/Format.h"

namespace {

constexpr int64_t kChunkBytes = int64_t{1} << 20;

// Packs the live records among the count records of length bytes each at
// data to its front, keeping their order. Returns how many there are.
int64_t PackLiveRecords(char* data, int64_t count, int64_t length) {
  int64_t live = 0;
  for (int64_t i = 0; i < count; ++i) {
    const char* record = data + i * length;
    if (static_cast<uint8_t>(record[0]) != dbf::kLiveFlag) continue;
    if (live != i) std::memmove(data + live * length, record, static_cast<size_t>(length));
    ++live;
  }
  return live;
}

}  // namespace

void KVDBF::Defrag() {
  // Without a file this is a file error, whatever the header holds.
  const int64_t file_length = FileLength();
  const int64_t length = Header.RecordLength;
  const int64_t area = int64_t{Header.RecordCount} * length;
  if (length <= 0) throw std::invalid_argument("the table's record length is not positive");
  if (area < 0) throw std::invalid_argument("the table's record count is negative");
  if (area > std::numeric_limits<int32_t>::max()) {
    throw std::overflow_error("the table's record area does not fit a signed 32-bit size");
  }

  // Records that start beyond the end of the file would read as zeros, and
  // a zero flag is not live, so only those that start inside it are read.
  // A record cut short by the end of the file reads as zeros from there on.
  const int64_t first = Header.HeaderLength;
  const int64_t in_file = std::max<int64_t>(0, file_length - first);
  const int64_t count = std::min<int64_t>(Header.RecordCount, (in_file + length - 1) / length);

  // One buffer serves every chunk, taken no larger than the table needs
  // and left unfilled: each read fills what it covers.
  const int64_t per_chunk = std::min(count, std::max<int64_t>(1, kChunkBytes / length));
  const auto chunk = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(per_chunk * length));
  int64_t live = 0;
  for (int64_t done = 0; done < count;) {
    const int64_t records = std::min(per_chunk, count - done);
    ReadAt(first + done * length, chunk.get(), static_cast<size_t>(records * length));
    const int64_t kept = PackLiveRecords(chunk.get(), records, length);
    // Until the first record is dropped every live record is already in
    // its place.
    if (kept > 0 && (live != done || kept != records)) {
      WriteAt(first + live * length, std::string_view(chunk.get(), static_cast<size_t>(kept * length)));
    }
    live += kept;
    done += records;
  }

  WriteRecordCount(static_cast<int32_t>(live));
  const int64_t end = first + live * length;
  WriteAt(end, std::string(1, static_cast<char>(dbf::kEndMarker)));
  // Shortened through the file held open, never by name: another program
  // may have renamed the table and put a file of its own under that name.
  try {
    Truncate(end + 1);
  } catch (const std::system_error&) {
    FileEnv().ShowCriticalMessage(L"KVDBF", L"Cannot set EOF\rCreateFile failed!");
  }
}

void KVDBF::WriteRecordCount(int32_t Count) {
  char bytes[4];
  dbf::EncodeFixed32(reinterpret_cast<uint8_t*>(bytes), Count);
  const std::string_view field(bytes, sizeof bytes);
  // In a header shorter than 8 bytes the moved records cover part of the
  // count field; those bytes keep the records' values, as they would had
  // the count been written before the records.
  const int64_t field_end = dbf::kRecordCountOffset + 4;
  const int64_t records = Header.HeaderLength;
  const int64_t records_end = records + int64_t{Count} * Header.RecordLength;
  if (Count == 0 || records >= field_end || records_end <= dbf::kRecordCountOffset) {
    WriteAt(dbf::kRecordCountOffset, field);
  } else {
    if (records > dbf::kRecordCountOffset) {
      WriteAt(dbf::kRecordCountOffset, field.substr(0, static_cast<size_t>(records - dbf::kRecordCountOffset)));
    }
    if (records_end < field_end) {
      WriteAt(records_end, field.substr(static_cast<size_t>(records_end - dbf::kRecordCountOffset)));
    }
  }
  Header.RecordCount = Count;
}
