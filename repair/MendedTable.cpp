/*
 * Adds up the sizes of the new file and the side file from their pieces and cuts, and checks the
 * description against the original's length, throwing at the first mismatch.
 */
#include "repair/MendedTable.h"

#include <algorithm>
#include <stdexcept>

namespace repair {
namespace {

// Subtracts rather than adds, since Offset + Length could wrap. At length 10, offset 8 leaves 2,
// so a Length of 3 fails; an empty range at 10 passes.
bool Within(const Range& range, uint64_t length) {
  return range.Offset <= length && range.Length <= length - range.Offset;
}

}  // namespace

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
  if (OriginalHeader.size() < std::min(OriginalLength, kHeaderBytes) || OriginalHeader.size() > OriginalLength) {
    throw std::invalid_argument("the original's header bytes do not match its length");
  }
  for (const Piece& piece : Pieces) {
    if (piece.FromOriginal && !Within(piece.Copied, OriginalLength)) {
      throw std::invalid_argument("a piece of the new table lies beyond the original's end");
    }
  }
  for (const Range& cut : Cuts) {
    if (!Within(cut, OriginalLength)) throw std::invalid_argument("a cut lies beyond the original's end");
  }
}

}  // namespace repair
