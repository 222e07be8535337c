// A mended table as the writer takes it: the new file described as pieces,
// each either bytes given here (a mended header, a terminator, an end
// marker) or a range of the original file, which is read in chunks and
// never held whole; and the ranges of the original that the mends cut off,
// which go to the side file in order.

#ifndef ZENTROVA_REPAIR_MENDEDTABLE_H_
#define ZENTROVA_REPAIR_MENDEDTABLE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace repair {

// A stretch of the original file.
struct Range {
  uint64_t Offset = 0;
  uint64_t Length = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// One stretch of the new file: Bytes as they are, or, when FromOriginal,
// the original's bytes in Copied. Where RecordLength is not 0, Copied
// holds whole records of RecordLength bytes: where FlagsAs is not 0, each
// of their flags that is neither ' ' nor '*' becomes FlagsAs in the new
// file, and where Rewritten, the table's RecordRewrite changes them after.
struct Piece {
  bool FromOriginal = false;
  std::string Bytes;
  Range Copied;
  char FlagsAs = 0;
  uint64_t RecordLength = 0;
  bool Rewritten = false;

  static Piece Literal(std::string bytes) { return Piece{false, std::move(bytes), {}}; }
  static Piece Copy(uint64_t offset, uint64_t length) { return Piece{true, {}, {offset, length}}; }
  static Piece Records(uint64_t offset, uint64_t length, uint64_t record_length, char flag, bool rewritten = false) {
    return Piece{true, {}, {offset, length}, flag, record_length, rewritten};
  }

  uint64_t Length() const { return FromOriginal ? Copied.Length : Bytes.size(); }

  // Turns count bytes of the original, read from done bytes into Copied, into
  // the new file's bytes: the flags among them as FlagsAs says.
  void MendFlags(uint64_t done, char* bytes, size_t count) const;
};

// The least number of the original's first bytes that the writer compares
// before and after it writes.
inline constexpr uint64_t kHeaderBytes = 32;

struct MendedTable {
  // The original as the diagnosis read it: its length and its first bytes,
  // at least kHeaderBytes of them (all of them in a shorter file), the
  // descriptors among them where the mends were made from them. The writer
  // refuses a file that is no longer so.
  uint64_t OriginalLength = 0;
  std::string OriginalHeader;

  std::vector<Piece> Pieces;  // the new file, in order

  // A change of whole records that keeps their length, for the pieces
  // marked Rewritten: Rewrite(bytes, count) changes count bytes, whole
  // records with their flags as the new file has them.
  std::function<void(char*, size_t)> Rewrite;
  std::vector<Range> Cuts;  // the side file, in order

  // The length of the new file, and of the side file.
  uint64_t Length() const;
  uint64_t CutLength() const;

  // Throws std::invalid_argument when a range runs past OriginalLength or
  // OriginalHeader has not the length it must have.
  void Validate() const;
};

}  // namespace repair

#endif  // ZENTROVA_REPAIR_MENDEDTABLE_H_
