/*
 * Reads come in loops around ReadAt, which may return fewer bytes than asked for; a return of 0
 * ends the loop. ReadBytes then hands back the shorter string, while ForEachRecords throws, and
 * FlagsSound is a visitor run by ForEachRecords.
 */
#include "repair/Records.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "table/Format.h"

namespace repair {
namespace {

constexpr uint64_t kChunk = uint64_t{1} << 20;

}  // namespace

std::string ReadBytes(platform::File& file, uint64_t offset, uint64_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = file.ReadAt(offset + got, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

void ForEachRecords(platform::File& file, uint64_t start, uint64_t record_length, uint64_t count,
                    const std::function<void(const uint8_t*, uint64_t, uint64_t)>& visit) {
  // Rounded down to whole records: records of 1000 bytes go 1048 to a piece, 1048000 bytes. The
  // floor of 1 lets a record longer than kChunk through and keeps the loop moving.
  const uint64_t per_piece = std::max<uint64_t>(1, kChunk / record_length);
  std::vector<char> buffer;
  for (uint64_t first = 0; first < count; first += per_piece) {
    const uint64_t n = std::min(per_piece, count - first);
    const auto size = static_cast<size_t>(n * record_length);
    buffer.resize(size);
    size_t got = 0;
    while (got < size) {
      const size_t read = file.ReadAt(start + first * record_length + got, buffer.data() + got, size - got);
      if (read == 0) throw std::runtime_error("the table ends before its records");
      got += read;
    }
    visit(reinterpret_cast<const uint8_t*>(buffer.data()), n, first);
  }
}

bool FlagsSound(platform::File& file, uint64_t start, uint64_t record_length, uint64_t count) {
  bool sound = true;
  ForEachRecords(file, start, record_length, count, [&](const uint8_t* records, uint64_t n, uint64_t) {
    // Testing sound here keeps a later good flag from overwriting a false. A visitor cannot stop
    // the walk, so later pieces are still read, just not looked at.
    for (uint64_t r = 0; r < n && sound; ++r) {
      const uint8_t flag = records[static_cast<size_t>(r * record_length)];
      sound = flag == dbf::kLiveFlag || flag == dbf::kDeletedFlag;
    }
  });
  return sound;
}

}  // namespace repair
