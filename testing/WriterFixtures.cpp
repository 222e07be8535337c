/*
 * Describes a table's mending and separately assembles the expected new and side files from the
 * same offsets, which must stay in step.
 */
#include "testing/WriterFixtures.h"

namespace testing_support {

using repair::MendedTable;
using repair::Piece;

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

Bytes BigOriginal() {
  Bytes bytes((size_t{3} << 20) + 77, '\0');
  // Adding i / 251 stops the pattern repeating every 256 bytes: byte 0 is 0, byte 256 is 1.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

MendedTable Mends(const Bytes& bytes, uint64_t tail) {
  MendedTable mended;
  mended.OriginalLength = bytes.size();
  mended.OriginalHeader = bytes.substr(0, 32);
  // bytes must hold at least tail + 2000 bytes, or the unsigned subtractions wrap.
  const uint64_t kept = bytes.size() - tail;
  mended.Pieces = {Piece::Literal(Bytes(32, 'H')), Piece::Copy(32, 1000), Piece::Copy(2000, kept - 2000),
                   Piece::Literal("\x1A")};
  // The first cut fills the gap between the copies: 1032 + 968 = 2000.
  mended.Cuts = {{1032, 968}, {kept, tail}};
  return mended;
}

Bytes MendedBytes(const Bytes& bytes, uint64_t tail) {
  const auto kept = static_cast<size_t>(bytes.size() - tail);
  return Bytes(32, 'H') + bytes.substr(32, 1000) + bytes.substr(2000, kept - 2000) + "\x1A";
}
Bytes CutBytes(const Bytes& bytes, uint64_t tail) {
  const auto kept = static_cast<size_t>(bytes.size() - tail);
  // With tail 0, kept equals the size and the second substr is empty.
  return bytes.substr(1032, 968) + bytes.substr(kept);
}

}  // namespace testing_support
