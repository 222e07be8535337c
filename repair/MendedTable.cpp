/*
 * Adds up the sizes of a mended table, checks its ranges against the original, and corrects record
 * flags in bytes copied from it. Validate refuses a record length of 0 where flags change, which
 * MendFlags would divide by, so it has to come first.
 */
#include "repair/MendedTable.h"

#include <algorithm>
#include <stdexcept>

namespace repair {
namespace {

// Comparing with what is left after Offset avoids the sum Offset + Length, which could wrap; the
// first test keeps the subtraction from wrapping in turn.
bool Within(const Range& range, uint64_t length) {
  return range.Offset <= length && range.Length <= length - range.Offset;
}

}  // namespace

// A chunk may begin inside a record: with RecordLength 10 and done 25 the first flag is at byte 5,
// with done 20 at byte 0.
void Piece::MendFlags(uint64_t done, char* bytes, size_t count) const {
  if (FlagsAs == 0) return;
  // The first flag at or after done.
  for (uint64_t at = (RecordLength - done % RecordLength) % RecordLength; at < count; at += RecordLength) {
    char& flag = bytes[static_cast<size_t>(at)];
    if (flag != ' ' && flag != '*') flag = FlagsAs;
  }
}

uint64_t MendedTable::Length() const {
  uint64_t length = 0;
  for (const Piece& piece : Pieces) length += piece.Length();
  return length;
}

uint64_t MendedTable::CutLength() const {
  uint64_t length = 0;
  for (const Range& cut : Cuts) length += cut.Length;
  return length;
}

void MendedTable::Validate() const {
  // An original of 20 bytes must have all 20 here, a longer one at least kHeaderBytes.
  if (OriginalHeader.size() < std::min(OriginalLength, kHeaderBytes) || OriginalHeader.size() > OriginalLength) {
    throw std::invalid_argument("the original's header bytes do not match its length");
  }
  for (const Piece& piece : Pieces) {
    if (piece.FromOriginal && !Within(piece.Copied, OriginalLength)) {
      throw std::invalid_argument("a piece of the new table lies beyond the original's end");
    }
    if (piece.FlagsAs != 0 && (piece.RecordLength == 0 || piece.Copied.Length % piece.RecordLength != 0)) {
      throw std::invalid_argument("a piece whose flags change is not of whole records");
    }
  }
  for (const Range& cut : Cuts) {
    if (!Within(cut, OriginalLength)) throw std::invalid_argument("a cut lies beyond the original's end");
  }
}

}  // namespace repair
